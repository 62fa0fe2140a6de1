#pragma once
// The progress display of a pass: rows 10 to 14 show the record being counted.

#include <vector>

#include "console/console.h"
#include "tally/transfer_record.h"

namespace quill {

// Writes a record on rows 10 to 14 from column, each value over the previous record's.
void showProgress(Console& console, int column, float ordinal, const TransferRecord& record);

// Records whose display is still to be written, kept so that a terminal repainted thirty
// times a second is not slowed down by a display nobody sees between two frames. What a
// later record overwrites completely is dropped; what stays visible beside a shorter later
// value is kept, so catching up leaves exactly the cells of writing every record.
struct ProgressDisplay {
  struct Number {
    float value;  // the ordinal (row 10) or the size (row 13)
    size_t length;
  };
  int column = 4;
  bool behind = false;
  // Per row, the values not yet written whose ends still show: longest first, latest last.
  std::vector<Number> ordinals, sizes;
  std::vector<Text> dates;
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
