#pragma once
// The plain bulletin's section of a pass: title, totals, dates, header, ranked rows.

#include "bulletin/bulletin_settings.h"
#include "tally/pass_kind.h"
#include "tally/user_tally.h"
#include "textio/file_table.h"

namespace quill {

// Lines 1 to 9 of the pass's section, to the open plain bulletin.
void writePlainHeader(FileTable& files, const BulletinSettings& settings, const UserTally& tally,
                      PassKind pass, float rowBound);
// The row of one ranked slot (0-based).
void writePlainRow(FileTable& files, const UserTally& tally, size_t slot);

}  // namespace quill
