#include "tally/progress_display.h"

#include <cstdint>
#include <cstring>

#include "textio/number_text.h"

namespace quill {

namespace {

const Text kRecordLabel = "RECORD: ", kNameLabel = " NAME : ", kFileLabel = " FILE : ",
           kBytesLabel = "BYTES : ", kDateLabel = " DATE : ";

// The first bytes of a text, blank-padded to the cell's width: the fixed-width cells of rows
// 11 and 12. (The text joined with blanks and cut to the width, without the join's limit.)
template <size_t width>
void copyCell(const Text& text, std::array<char, width>& cell) {
  size_t n = text.size() < width ? text.size() : width;
  std::memcpy(cell.data(), text.data(), n);
  std::memset(cell.data() + n, ' ', width - n);
}

void showLabel(Console& console, int row, int column, const Text& label, int valueColour) {
  placeCursor(console, row, column);
  setColour(console, 15, 0);
  putText(console, label);
  setColour(console, valueColour, 0);
}

void showOrdinal(Console& console, int column, float ordinal) {
  showLabel(console, 10, column, kRecordLabel, 14);
  putNumber(console, ordinal);
}

void showNames(Console& console, int column, const std::array<char, 20>& nameCell,
               const std::array<char, 12>& fileCell) {
  static Text cell;  // keeps its storage from record to record
  showLabel(console, 11, column, kNameLabel, 13);
  putText(console, cell.assign(nameCell.data(), nameCell.size()));
  endLine(console);
  showLabel(console, 12, column, kFileLabel, 12);
  putText(console, cell.assign(fileCell.data(), fileCell.size()));
  endLine(console);
}

void showSize(Console& console, int column, float size) {
  showLabel(console, 13, column, kBytesLabel, 11);
  putNumber(console, size);
  endLine(console);
}

void showDate(Console& console, int column, const Text& date) {
  showLabel(console, 14, column, kDateLabel, 10);
  putText(console, date);
  endLine(console);
}

// The four rows of one record, in their order.
void showRecord(Console& console, int column, float ordinal, const std::array<char, 20>& nameCell,
                const std::array<char, 12>& fileCell, float size, const Text& date) {
  showOrdinal(console, column, ordinal);
  showNames(console, column, nameCell, fileCell);
  showSize(console, column, size);
  showDate(console, column, date);
}

}  // namespace

size_t printedLength(float value) {
  if (value > 0 && value < 10000000.0f &&
      static_cast<float>(static_cast<std::uint32_t>(value)) == value) {
    auto n = static_cast<std::uint32_t>(value);
    size_t digits = n >= 1000000  ? 7
                    : n >= 100000 ? 6
                    : n >= 10000  ? 5
                    : n >= 1000   ? 4
                    : n >= 100    ? 3
                    : n >= 10     ? 2
                                  : 1;
    return digits + 2;  // sign position and trailing blank
  }
  return numberText(value).size() + 1;
}

namespace {

// The values of one row that no later value hides, longest (and so oldest) first.
template <typename Entries, typename SerialOf, typename Write>
void writeVisible(const Entries& entries, std::uint64_t writtenSerial, SerialOf serialOf,
                  Write write) {
  std::uint64_t newest = writtenSerial;
  for (size_t length = entries.size(); length-- > 0;)
    if (serialOf(length) > newest) {
      write(length);
      newest = serialOf(length);
    }
}

size_t ordinalLength(ProgressDisplay& d) {
  if (d.latestOrdinalLength == 0) d.latestOrdinalLength = printedLength(d.latestOrdinal);
  return d.latestOrdinalLength;
}

// The new record becomes the latest; the previous latest's ordinal and date, where the new
// record does not hide them (being shorter), are kept by length. In a usual log nothing is
// kept: ordinals below 10,000,000 only grow, and dates all have one length.
void keepRecord(ProgressDisplay& d, float ordinal, const TransferRecord& r) {
  const bool first = d.keptSerial == d.writtenSerial;
  const std::uint64_t previous = d.keptSerial++;
  if (!first && !(ordinal < 10000000.0f && ordinal > d.latestOrdinal)) {
    size_t before = ordinalLength(d);
    if (printedLength(ordinal) < before) d.ordinals[before] = {d.latestOrdinal, previous};
  }
  // Sizes vary in length from record to record: storing each at its length, without a test,
  // costs less than guessing which of them the next record hides.
  d.sizes[printedLength(r.fileSize)] = {r.fileSize, previous + 1};
  if (!first && r.dateText.size() < d.latestDateLength) {
    d.dates[d.latestDateLength].assign(d.latestDate.data(), d.latestDateLength);
    d.dateSerials[d.latestDateLength] = previous;
  }
  copyCell(r.userName, d.latestName);
  copyCell(r.fileName, d.latestFile);
  std::memcpy(d.latestDate.data(), r.dateText.data(), r.dateText.size());
  d.latestDateLength = r.dateText.size();
  d.latestOrdinal = ordinal;
  d.latestOrdinalLength = 0;
  d.latestSize = r.fileSize;
}

// Writes, longest first, the values no later one hides: exactly the cells of writing every
// kept record.
void catchUpProgress(ProgressDisplay& display, Console& console) {
  if (display.keptSerial == display.writtenSerial) return;
  // The latest record joins the kept values, as the newest of its lengths.
  display.ordinals[ordinalLength(display)] = {display.latestOrdinal, display.keptSerial};
  display.dates[display.latestDateLength].assign(display.latestDate.data(),
                                                 display.latestDateLength);
  display.dateSerials[display.latestDateLength] = display.keptSerial;

  const int column = display.column;
  const auto& ordinals = display.ordinals;
  const auto& sizes = display.sizes;
  const std::uint64_t written = display.writtenSerial;
  writeVisible(
      ordinals, written, [&](size_t n) { return ordinals[n].serial; },
      [&](size_t n) { showOrdinal(console, column, ordinals[n].value); });
  showNames(console, column, display.latestName, display.latestFile);
  writeVisible(
      sizes, written, [&](size_t n) { return sizes[n].serial; },
      [&](size_t n) { showSize(console, column, sizes[n].value); });
  writeVisible(
      display.dates, written, [&](size_t n) { return display.dateSerials[n]; },
      [&](size_t n) { showDate(console, column, display.dates[n]); });
  display.writtenSerial = display.keptSerial;
}

// The latest record alone, as showProgress writes it; the records before it are passed over.
void writeLatest(ProgressDisplay& d, Console& console) {
  if (d.keptSerial == d.writtenSerial) return;
  static Text date;
  showRecord(console, d.column, d.latestOrdinal, d.latestName, d.latestFile, d.latestSize,
             date.assign(d.latestDate.data(), d.latestDateLength));
  d.writtenSerial = d.keptSerial;
}

void writeKept(void* owner, Console& console, bool latestOnly) {
  ProgressDisplay& display = *static_cast<ProgressDisplay*>(owner);
  if (latestOnly)
    writeLatest(display, console);
  else
    catchUpProgress(display, console);
}

}  // namespace

void showProgress(Console& console, int column, float ordinal, const TransferRecord& r) {
  static std::array<char, 20> nameCell;
  static std::array<char, 12> fileCell;
  copyCell(r.userName, nameCell);
  copyCell(r.fileName, fileCell);
  showRecord(console, column, ordinal, nameCell, fileCell, r.fileSize, r.dateText);
}

void startProgress(ProgressDisplay& display, Console& console) {
  keepDisplay(console, {writeKept, &display});
}

void showProgressLater(ProgressDisplay& display, Console& console, float ordinal,
                       const TransferRecord& r) {
  // Rows are independent only while no value reaches past column 80; the date is the one
  // value without a bounded length.
  size_t dateRoom = static_cast<size_t>(kScreenColumns + 1 - (display.column + 8));
  if (r.dateText.size() > dateRoom) {
    writeKeptDisplay(console);
    showProgress(console, display.column, ordinal, r);
    return;
  }
  keepRecord(display, ordinal, r);
  displayUpdated(console);
}

void endProgress(ProgressDisplay&, Console& console) {
  writeKeptDisplay(console);
  forgetKeptDisplay(console);
}

}  // namespace quill
