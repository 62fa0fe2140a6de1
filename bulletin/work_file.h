#pragma once
// UPLOAD.WRK and DOWNLOAD.WRK: every ranked user as "name",files,bytes.

#include "driver/run_state.h"

namespace quill {

constexpr int kWorkHandle = 4;

// Writes the line of every occupied slot, in ranked order, to the open work file.
void writeWorkFileLines(RunState& run);

}  // namespace quill
