#pragma once
// The whole run in its fixed order, inside the one error trap.

#include "driver/run_state.h"

namespace quill {

// Runs banner, parameters, both passes and the finish block on run.console, which the caller
// has opened, holding the board's lock for the whole run; writes the standard-error lines when
// the screen is finished. Returns the exit status: 0 for a completed run, else the number of the
// run-time error that ended it in the help screen.
int runQuill(RunState& run);

}  // namespace quill
