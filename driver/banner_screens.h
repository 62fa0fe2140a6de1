#pragma once
// The banner on rows 1 to 8 and the finish block below the pass summaries.

#include "console/console.h"
#include "tally/pass_kind.h"

namespace quill {

// Paints the rule line on row 8, then rows 1 to 7; leaves the cursor at column 1 of row 8.
void paintBanner(Console& console);
// Paints a pass's headline on row 9 ("UPLOADS - " from column 1, "DOWNLOADS - " from 40).
void paintPassHeadline(Console& console, PassKind pass);
// Paints the finish block from the cursor down; its last line end scrolls the window.
void paintFinish(Console& console);

}  // namespace quill
