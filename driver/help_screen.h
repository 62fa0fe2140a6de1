#pragma once
// The help screen that explains the parameter file, written wherever a failure left the cursor.

#include "console/console.h"

namespace quill {

// Ten line ends, then the fifteen help lines, in the colour the run last set.
void writeHelpScreen(Console& console);

}  // namespace quill
