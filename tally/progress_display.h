#pragma once
// The progress display of a pass: rows 10 to 14 show the record being counted.

#include <array>
#include <cstdint>

#include "console/console.h"
#include "tally/transfer_record.h"

namespace quill {

// Writes a record on rows 10 to 14 from column, each value over the previous record's.
void showProgress(Console& console, int column, float ordinal, const TransferRecord& record);

// Records whose display is still to be written, kept so that a terminal repainted thirty
// times a second is not slowed down by a display nobody sees between two frames. Per row it
// keeps the latest value of each length: a value is hidden exactly when a later value is at
// least as long, so catching up writes, longest first, the values no later one hides, and
// leaves exactly the cells of writing every record.
struct ProgressDisplay {
  static constexpr size_t kNumberLengths = 16;  // a printed number has at most 14 characters
  static constexpr size_t kDateLengths = kScreenColumns + 1;
  struct Number {
    float value = 0;
    std::uint64_t order = 0;  // when it came; not above caughtUp: already written
  };
  int column = 4;
  std::uint64_t order = 0;      // the last record kept
  std::uint64_t caughtUp = 0;   // the last record written
  std::array<Number, kNumberLengths> ordinals, sizes;  // rows 10 and 13, by printed length
  std::array<Text, kDateLengths> dates;                // row 14, by length
  std::array<std::uint64_t, kDateLengths> dateOrders{};
  // Rows 11 and 12 are fixed widths: only the latest record's names matter. The caller keeps
  // that record unchanged until the next one is shown.
  const TransferRecord* latest = nullptr;
};

// Shows a record now or, on a terminal or the cell model, at the next frame or catch-up. The
// record must stay as it is until the next record is shown or the display has caught up.
void showProgressLater(ProgressDisplay& display, Console& console, float ordinal,
                       const TransferRecord& record);
// Writes what is still to be written: before a frame, before waiting, and at the pass's end.
void catchUpProgress(ProgressDisplay& display, Console& console);

}  // namespace quill
