#pragma once
// The progress display of a pass: rows 10 to 14 show the record being counted.

#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "tally/single_count.h"
#include "tally/transfer_record.h"
#include "textio/number_text.h"

namespace quill {

// Writes a record on rows 10 to 14 from column, each value over the previous record's: the
// plain twin that the deferred display must always agree with.
void showProgress(Console& console, int column, float ordinal, const RecordView& record);

// The values of one row whose printed length varies (the ordinal, the size, the date), kept
// between two frames. Writing a record puts each value over the last without clearing, so a row
// shows its latest value and then what is left of longer earlier ones: a value is hidden
// exactly when a later value is at least as long. So a row keeps, by length, the latest value
// of that length with the serial of its record, and a frame writes the kept values longest (so
// oldest) first, each only when it is newer than every longer one.
template <typename Value, size_t Lengths>
struct KeptRow {
  std::array<Value, Lengths> values{};
  std::array<std::uint64_t, Lengths> serials{};  // 0: none; at most writtenSerial: written
  template <typename From>  // a date's view is copied into the row's own text, in place
  void keep(size_t length, const From& value, std::uint64_t serial) {
    values[length] = value;
    serials[length] = serial;
  }
};

// The progress display as a frame will write it: the latest record, and for each row of
// varying length the kept values that it does not hide. A terminal repainted thirty times a
// second is not slowed down by a display nobody sees between two frames, and the cells come
// out exactly as if every record had been written.
struct ProgressDisplay {
  static constexpr size_t kNumberLengths = 16;  // a printed number has at most 14 characters
  static constexpr size_t kDateLengths = kScreenColumns + 1;
  static constexpr size_t kNameCells = 20, kFileCells = 12;  // the widths of rows 11 and 12
  int column = 4;
  // Records are numbered in the order they are shown, from 1.
  std::uint64_t keptSerial = 0;     // the latest record shown
  std::uint64_t writtenSerial = 0;  // the latest record whose display has been written
  KeptRow<float, kNumberLengths> ordinals, sizes;  // rows 10 and 13
  KeptRow<Text, kDateLengths> dates;               // row 14
  // The latest record. Its texts are views of the caller's record (of the read buffer) until
  // keepProgressCopy copies what its rows show of them into the display's own cells. Its
  // ordinal and date join their rows at the frame; its size joined its row when it came.
  std::string_view latestName, latestFile, latestDate;
  bool latestCopied = true;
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
// last, so that it hides both, and only its size joins its row. Any other goes to
// showProgressLater.
inline void showNextProgress(ProgressDisplay& d, Console& console, float ordinal,
                             const RecordView& r) {
  if (d.keptSerial == d.writtenSerial || !(ordinal > d.latestOrdinal && ordinal < 10000000.0f) ||
      r.dateText.size() != d.latestDate.size())
    return showProgressLater(d, console, ordinal, r);
  d.sizes.keep(printedLength(r.fileSize), r.fileSize, ++d.keptSerial);
  takeLatest(d, ordinal, r);
  displayUpdated(console);
}
// Shows m records in order, the k-th (from 0) by recordAt(k) with the ordinal
// countAfter(counted, k + 1), as showNextProgress would one by one. On a console that writes
// the display only at its frames (a terminal, the cell model), the records after the first of
// a frame that come in the usual way (ordinals below ten million, dates as long as the
// latest) have only their sizes kept, their printed lengths worked out together, and the
// last of them becomes the latest once.
template <typename RecordAt>
inline void showProgressBatch(ProgressDisplay& d, Console& console, float counted, int m,
                              RecordAt recordAt) {
  int k = 0;
  if (console.kind != ConsoleKind::Stream) {
    if (k < m && d.keptSerial == d.writtenSerial)
      showNextProgress(d, console, countAfter(counted, ++k), recordAt(0));
    if (k < m && d.keptSerial != d.writtenSerial && countAfter(counted, k + 1) > d.latestOrdinal &&
        countAfter(counted, m) < 10000000.0f) {
      const size_t dateLength = d.latestDate.size();
      const int first = k;
      std::uint64_t serial = d.keptSerial;  // in a register, not written back for every record
      for (bool usual = true; usual && k < m;) {  // up to sixteen sizes' lengths at a time
        constexpr int kRoom = 16;
        const int count = m - k < kRoom ? m - k : kRoom;
        float sizes[kRoom];
        std::uint8_t lengths[kRoom];
        for (int j = 0; j < count; ++j) sizes[j] = recordAt(k + j).fileSize;
        printedLengths(sizes, count, lengths);
        for (int j = 0; j < count; ++j, ++k) {
          if (recordAt(k).dateText.size() != dateLength) {
            usual = false;
            break;
          }
          d.sizes.keep(lengths[j], sizes[j], ++serial);
        }
      }
      d.keptSerial = serial;
      if (k > first) {
        takeLatest(d, countAfter(counted, k), recordAt(k - 1));
        displayUpdated(console);
      }
    }
  }
  for (; k < m; ++k) showNextProgress(d, console, countAfter(counted, k + 1), recordAt(k));
}
// Copies what the display shows of the latest record into the display itself: before the
// texts its views point into change (the read buffer moves, the field reader reads).
void keepProgressCopy(ProgressDisplay& display);
// Writes what is still to be written and takes the display back from the console: at the
// pass's end, and before a failure's help screen.
void endProgress(ProgressDisplay& display, Console& console);

}  // namespace quill
