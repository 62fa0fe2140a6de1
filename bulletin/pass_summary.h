#pragma once
// The pass totals on rows 16 to 18: from column 1 for uploads, column 40 for downloads.

#include "console/console.h"
#include "tally/pass_kind.h"
#include "tally/user_tally.h"

namespace quill {

void writePassSummary(Console& console, const UserTally& tally, PassKind pass);

}  // namespace quill
