#pragma once
// The help screen that explains the parameter file, written wherever a failure left the cursor.

#include "console/console.h"
#include "driver/run_options.h"

namespace quill {

// Ten line ends, then the fifteen help lines, in the colour the run last set; a parameter file
// that -f named is named in the first two lines.
void writeHelpScreen(Console& console, const RunOptions& options = {});

}  // namespace quill
