#include "tally/progress_display.h"

#include <cstdint>

#include "textio/number_text.h"

namespace quill {

namespace {

const Text kRecordLabel = "RECORD: ", kNameLabel = " NAME : ", kFileLabel = " FILE : ",
           kBytesLabel = "BYTES : ", kDateLabel = " DATE : ";

// The first count bytes of text, blank-padded: the fixed-width cells of the display. (The
// text joined with count blanks and cut to count, without the join's length limit.)
const Text& paddedCell(const Text& text, int count, Text& cell) {
  cell.assign(text, 0, static_cast<size_t>(count));
  cell.resize(static_cast<size_t>(count), ' ');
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

void showNames(Console& console, int column, const Text& userName, const Text& fileName) {
  static Text cell;
  showLabel(console, 11, column, kNameLabel, 13);
  putText(console, paddedCell(userName, 20, cell));
  endLine(console);
  showLabel(console, 12, column, kFileLabel, 12);
  putText(console, paddedCell(fileName, 12, cell));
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

// A later value hides every earlier one that is not longer. The slot of the last hidden
// value is reused, so a run of values of one length costs no allocation.
template <typename T, typename Length>
T& slotFor(std::vector<T>& values, size_t length, Length lengthOf) {
  while (values.size() > 1 && lengthOf(values[values.size() - 2]) <= length) values.pop_back();
  if (values.empty() || lengthOf(values.back()) > length) values.emplace_back();
  return values.back();
}

void pushNumber(std::vector<ProgressDisplay::Number>& values, float value) {
  if (values.size() == 1 && values[0].length == 0)
    values[0].length = printedLength(values[0].value);
  size_t length = printedLength(value);
  if (values.size() == 1 && values[0].length <= length) {  // the usual case: one value, replaced
    values[0] = {value, length};
    return;
  }
  slotFor(values, length, [](const ProgressDisplay::Number& n) { return n.length; }) = {value,
                                                                                        length};
}

void pushDate(std::vector<Text>& dates, const Text& date) {
  slotFor(dates, date.size(), [](const Text& t) { return t.size(); }).assign(date);
}

}  // namespace

void showProgress(Console& console, int column, float ordinal, const TransferRecord& r) {
  showOrdinal(console, column, ordinal);
  showNames(console, column, r.userName, r.fileName);
  showSize(console, column, r.fileSize);
  showDate(console, column, r.dateText);
}

void showProgressLater(ProgressDisplay& display, Console& console, float ordinal,
                       const TransferRecord& r) {
  // Rows are independent only while no value reaches past column 80; the date is the one
  // value without a bounded length.
  size_t dateRoom = static_cast<size_t>(kScreenColumns + 1 - (display.column + 8));
  if (console.kind == ConsoleKind::Stream || r.dateText.size() > dateRoom) {
    catchUpProgress(display, console);
    showProgress(console, display.column, ordinal, r);
    return;
  }
  // A larger ordinal below 10,000,000 is never shorter: it replaces the last one, and its
  // length (0: not yet known) is worked out only if a shorter value could follow.
  if (ordinal < 10000000.0f && display.ordinals.size() == 1 && ordinal > display.ordinals[0].value)
    display.ordinals[0] = {ordinal, 0};
  else
    pushNumber(display.ordinals, ordinal);
  pushNumber(display.sizes, r.fileSize);
  pushDate(display.dates, r.dateText);
  display.latest = &r;
  display.behind = true;
  if (frameDue(console)) catchUpProgress(display, console);
}

void catchUpProgress(ProgressDisplay& display, Console& console) {
  if (!display.behind) return;
  holdFrames(console);  // a frame shows the records of a catch-up all written, or none
  int column = display.column;
  for (const auto& n : display.ordinals) showOrdinal(console, column, n.value);
  showNames(console, column, display.latest->userName, display.latest->fileName);
  for (const auto& n : display.sizes) showSize(console, column, n.value);
  for (const Text& date : display.dates) showDate(console, column, date);
  display.ordinals.clear();
  display.sizes.clear();
  display.dates.clear();
  display.behind = false;
  releaseFrames(console);
}

}  // namespace quill
