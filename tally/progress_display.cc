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

// Writes the kept values of a row that the frame has not written and no later value hides,
// longest first.
template <typename Value, size_t Lengths, typename Write>
void writeRow(const KeptRow<Value, Lengths>& row, std::uint64_t writtenSerial, Write write) {
  std::uint64_t newest = writtenSerial;
  for (size_t length = Lengths; length-- > 0;)
    if (row.serials[length] > newest) {
      write(row.values[length]);
      newest = row.serials[length];
    }
}

size_t ordinalLength(ProgressDisplay& d) {
  if (d.latestOrdinalLength == 0) d.latestOrdinalLength = printedLength(d.latestOrdinal);
  return d.latestOrdinalLength;
}

// A record joins the display. Its size joins its row; the previous latest record's ordinal and
// date join theirs only where the new record's are shorter, since else they are hidden. (In a
// usual log neither is: ordinals below ten million only grow, and dates have one length.)
void keepRecord(ProgressDisplay& d, float ordinal, const RecordView& r) {
  const bool first = d.keptSerial == d.writtenSerial;
  const std::uint64_t previous = d.keptSerial++;
  if (!first && printedLength(ordinal) < ordinalLength(d))
    d.ordinals.keep(ordinalLength(d), d.latestOrdinal, previous);
  if (!first && r.dateText.size() < d.latestDate.size())
    d.dates.keep(d.latestDate.size(), d.latestDate, previous);
  d.sizes.keep(printedLength(r.fileSize), r.fileSize, d.keptSerial);
  takeLatest(d, ordinal, r);
}

// The frame: the latest record's ordinal and date join their rows, then each row is written.
void catchUpProgress(ProgressDisplay& d, Console& console) {
  if (d.keptSerial == d.writtenSerial) return;
  d.ordinals.keep(ordinalLength(d), d.latestOrdinal, d.keptSerial);
  d.dates.keep(d.latestDate.size(), d.latestDate, d.keptSerial);
  const int column = d.column;
  writeRow(d.ordinals, d.writtenSerial, [&](float n) { showOrdinal(console, column, n); });
  showNames(console, column, d.latestName, d.latestFile);
  writeRow(d.sizes, d.writtenSerial, [&](float n) { showSize(console, column, n); });
  writeRow(d.dates, d.writtenSerial, [&](const Text& t) { showDate(console, column, t); });
  d.writtenSerial = d.keptSerial;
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
