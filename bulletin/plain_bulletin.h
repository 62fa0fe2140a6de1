#pragma once
// The plain bulletin's section of a pass: title, totals, dates, header, ranked rows.

#include "driver/run_state.h"

namespace quill {

constexpr int kPlainHandle = 2;

// Lines 1 to 9 of the pass's section.
void writePlainHeader(RunState& run, PassKind pass, float rowBound);
// The row of one ranked slot (0-based).
void writePlainRow(RunState& run, size_t slot);

}  // namespace quill
