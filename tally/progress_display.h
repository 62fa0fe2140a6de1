#pragma once
// The progress display of a pass: rows 10 to 14 show the record being counted.

#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "tally/transfer_record.h"
#include "textio/number_text.h"

namespace quill {

// Writes a record on rows 10 to 14 from column, each value over the previous record's: the
// plain twin that the deferred display must always agree with.
void showProgress(Console& console, int column, float ordinal, const RecordView& record);

// Records whose display is still to be written, kept so that a terminal repainted thirty
// times a second is not slowed down by a display nobody sees between two frames. A value is
// hidden exactly when a later value of its row is at least as long, so per row it keeps the
// latest value of each length (and the latest record itself); catching up writes, longest
// first, the values no later one hides, and leaves exactly the cells of writing every record.
struct ProgressDisplay {
  static constexpr size_t kNumberLengths = 16;  // a printed number has at most 14 characters
  static constexpr size_t kDateLengths = kScreenColumns + 1;
  // Records are numbered in the order they are shown, from 1; 0 stands for none.
  struct Number {
    float value = 0;
    std::uint64_t serial = 0;  // the record it came with; not above writtenSerial: written
  };
  int column = 4;
  std::uint64_t keptSerial = 0;     // the latest record shown
  std::uint64_t writtenSerial = 0;  // the latest record whose display has been written
  // Values of earlier records that the record after them did not hide, by length; every
  // record's size, by length.
  std::array<Number, kNumberLengths> ordinals, sizes;  // rows 10 and 13
  std::array<Text, kDateLengths> dates;                // row 14
  std::array<std::uint64_t, kDateLengths> dateSerials{};
  // The latest record's texts: views of the caller's record (of the read buffer) until
  // keepProgressCopy copies what its rows show of them into the display's own cells.
  std::string_view latestName, latestFile, latestDate;
  bool latestCopied = true;
  static constexpr size_t kNameCells = 20, kFileCells = 12;  // the widths of rows 11 and 12
  std::array<char, kNameCells> nameCopy{};
  std::array<char, kFileCells> fileCopy{};
  std::array<char, kDateLengths> dateCopy{};
  float latestOrdinal = 0;
  size_t latestOrdinalLength = 0;  // 0: not worked out yet
  float latestSize = 0;
};

// Hands the display to the console, which has it written when it is about to be seen.
void startProgress(ProgressDisplay& display, Console& console);
// Keeps a record for the display, which the console writes when it wants it: at once, about
// ten times a second, or with its next frame. The display keeps views of the record's texts:
// they must stay as they are until the next record is shown, or until keepProgressCopy. The
// ordinals of successive records are whole numbers that grow.
void showProgressLater(ProgressDisplay& display, Console& console, float ordinal,
                       const RecordView& record);
// The record becomes the latest, its texts viewed until keepProgressCopy.
inline void takeLatest(ProgressDisplay& d, float ordinal, const RecordView& r) {
  d.latestName = r.userName;
  d.latestFile = r.fileName;
  d.latestDate = r.dateText;
  d.latestCopied = false;
  d.latestOrdinal = ordinal;
  d.latestOrdinalLength = 0;
  d.latestSize = r.fileSize;
}
// showProgressLater for the usual record, inline, as the scan shows every record in range:
// one whose ordinal is above the last and below ten million and whose date is as long as the
// last, so that it hides both; its size is kept at its printed length (a whole number below ten
// million: its digits with a blank either side). Any other goes to showProgressLater.
inline void showNextProgress(ProgressDisplay& d, Console& console, float ordinal,
                             const RecordView& r) {
  const float size = r.fileSize;
  if (d.keptSerial == d.writtenSerial || !(ordinal > d.latestOrdinal && ordinal < 10000000.0f) ||
      r.dateText.size() != d.latestDate.size())
    return showProgressLater(d, console, ordinal, r);
  const std::uint64_t serial = ++d.keptSerial;
  const size_t length =
      smallWhole(size) ? static_cast<size_t>(decimalDigits(static_cast<std::uint32_t>(size))) + 2
                       : printedLength(size);  // ten million and more, a fraction, below 0
  d.sizes[length] = {size, serial};
  takeLatest(d, ordinal, r);
  displayUpdated(console);
}
// Copies what the display shows of the latest record into the display itself: before the
// texts its views point into change (the read buffer moves, the field reader reads).
void keepProgressCopy(ProgressDisplay& display);
// Writes what is still to be written and takes the display back from the console: at the
// pass's end, and before a failure's help screen.
void endProgress(ProgressDisplay& display, Console& console);

}  // namespace quill
