#pragma once
// One pass over a transfer log: filter by date, show, tally, then total and rank.

#include "driver/run_state.h"

namespace quill {

// Scans the log at run.logPath for the pass run.passKind into run.tally.
void scanLog(RunState& run);

}  // namespace quill
