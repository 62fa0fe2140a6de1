#pragma once
// The pass totals on rows 16 to 18: from column 1 for uploads, column 40 for downloads.

#include "driver/run_state.h"

namespace quill {

void writePassSummary(RunState& run, PassKind pass);

}  // namespace quill
