#include "tally/progress_display.h"

#include <cstdint>
#include <cstring>

#include "textio/number_text.h"

namespace quill {

namespace {

const Text kRecordLabel = "RECORD: ", kNameLabel = " NAME : ", kFileLabel = " FILE : ",
           kBytesLabel = "BYTES : ", kDateLabel = " DATE : ";

constexpr size_t kNameCells = ProgressDisplay::kNameCells, kFileCells = ProgressDisplay::kFileCells;

// The first bytes of a text, blank-padded to the cell's width: the fixed-width cells of rows
// 11 and 12. (The text joined with blanks and cut to the width, without the join's limit.)
const Text& cellText(std::string_view text, size_t width) {
  static Text cell;  // keeps its storage from record to record
  cell.assign(text.substr(0, width));
  cell.resize(width, ' ');
  return cell;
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

void showNames(Console& console, int column, std::string_view name, std::string_view file) {
  showLabel(console, 11, column, kNameLabel, 13);
  putText(console, cellText(name, kNameCells));
  endLine(console);
  showLabel(console, 12, column, kFileLabel, 12);
  putText(console, cellText(file, kFileCells));
  endLine(console);
}

void showSize(Console& console, int column, float size) {
  showLabel(console, 13, column, kBytesLabel, 11);
  putNumber(console, size);
  endLine(console);
}

void showDate(Console& console, int column, std::string_view date) {
  static Text text;
  showLabel(console, 14, column, kDateLabel, 10);
  putText(console, text.assign(date));
  endLine(console);
}

// The four rows of one record, in their order.
void showRecord(Console& console, int column, float ordinal, const RecordView& r) {
  showOrdinal(console, column, ordinal);
  showNames(console, column, r.userName, r.fileName);
  showSize(console, column, r.fileSize);
  showDate(console, column, r.dateText);
}

}  // namespace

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
void keepRecord(ProgressDisplay& d, float ordinal, const RecordView& r) {
  const bool first = d.keptSerial == d.writtenSerial;
  const std::uint64_t previous = d.keptSerial++;
  if (!first && !(ordinal < 10000000.0f && ordinal > d.latestOrdinal)) {
    size_t before = ordinalLength(d);
    if (printedLength(ordinal) < before) d.ordinals[before] = {d.latestOrdinal, previous};
  }
  // Sizes vary in length from record to record: storing each at its length, without a test,
  // costs less than guessing which of them the next record hides.
  d.sizes[printedLength(r.fileSize)] = {r.fileSize, previous + 1};
  if (!first && r.dateText.size() < d.latestDate.size()) {
    d.dates[d.latestDate.size()].assign(d.latestDate);
    d.dateSerials[d.latestDate.size()] = previous;
  }
  takeLatest(d, ordinal, r);
}

// Writes, longest first, the values no later one hides: exactly the cells of writing every
// kept record.
void catchUpProgress(ProgressDisplay& display, Console& console) {
  if (display.keptSerial == display.writtenSerial) return;
  // The latest record joins the kept values, as the newest of its lengths.
  display.ordinals[ordinalLength(display)] = {display.latestOrdinal, display.keptSerial};
  display.dates[display.latestDate.size()].assign(display.latestDate);
  display.dateSerials[display.latestDate.size()] = display.keptSerial;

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
  showRecord(console, d.column, d.latestOrdinal,
             {d.latestFile, d.latestSize, d.latestName, d.latestDate, {}});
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

void showProgress(Console& console, int column, float ordinal, const RecordView& r) {
  showRecord(console, column, ordinal, r);
}

void startProgress(ProgressDisplay& display, Console& console) {
  keepDisplay(console, {writeKept, &display});
}

void showProgressLater(ProgressDisplay& display, Console& console, float ordinal,
                       const RecordView& r) {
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

void keepProgressCopy(ProgressDisplay& d) {
  if (d.latestCopied) return;
  auto copy = [](std::string_view text, auto& cells) {
    const size_t n = text.size() < cells.size() ? text.size() : cells.size();
    std::memcpy(cells.data(), text.data(), n);
    return std::string_view(cells.data(), n);
  };
  d.latestName = copy(d.latestName, d.nameCopy);
  d.latestFile = copy(d.latestFile, d.fileCopy);
  d.latestDate = copy(d.latestDate, d.dateCopy);  // never longer: a longer date is not kept
  d.latestCopied = true;
}

void endProgress(ProgressDisplay&, Console& console) {
  writeKeptDisplay(console);
  forgetKeptDisplay(console);
}

}  // namespace quill
