#pragma once
// The colour bulletin's section of a pass: the plain section's facts with ANSI colours.

#include "bulletin/bulletin_settings.h"
#include "bulletin/colour_escapes.h"
#include "tally/pass_kind.h"
#include "tally/user_tally.h"
#include "textio/file_table.h"

namespace quill {

// The lines before the rows, to the open colour bulletin: 1 to 8 for uploads, 1 to 9 for
// downloads.
void writeColourHeader(FileTable& files, const BulletinSettings& settings,
                       const ColourEscapes& escapes, const UserTally& tally, PassKind pass,
                       float rowBound);
// The coloured row of one ranked slot (0-based).
void writeColourRow(FileTable& files, const ColourEscapes& escapes, const UserTally& tally,
                    size_t slot);
// A line with one blank after uploads; the reset sequence alone on the last line after downloads.
void writeColourTrailer(FileTable& files, const ColourEscapes& escapes, PassKind pass);

}  // namespace quill
