#pragma once
// The colour bulletin's section of a pass: the plain section's facts with ANSI colours.

#include "driver/run_state.h"

namespace quill {

constexpr int kColourHandle = 3;

// The lines before the rows: 1 to 8 for uploads, 1 to 9 for downloads.
void writeColourHeader(RunState& run, PassKind pass, float rowBound);
// The coloured row of one ranked slot (0-based).
void writeColourRow(RunState& run, size_t slot);
// A line with one blank after uploads; the reset sequence alone on the last line after downloads.
void writeColourTrailer(RunState& run, PassKind pass);

}  // namespace quill
