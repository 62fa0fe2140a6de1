#pragma once
// The output step of a pass: the work file, the summary and both bulletins' sections.

#include "bulletin/bulletin_settings.h"
#include "bulletin/colour_escapes.h"
#include "console/console.h"
#include "tally/pass_kind.h"
#include "tally/user_tally.h"
#include "textio/file_table.h"

namespace quill {

// How many ranks the bulletins list: topCount, or fewer when the pass has fewer callers that
// are not excluded.
float rowBound(const UserTally& tally, const BulletinSettings& settings);

// What the bulletins do with a slot of the ranked tally.
enum class Listing { Listed, Excluded, SysopRule, BelowTheTop };
// The listing of the next slot in rank order: an excluded caller takes no rank; SYSOP left
// out by the sysop rule takes his rank unshown. ranks counts the ranks taken so far.
Listing listingOf(const BulletinSettings& settings, const UserTally& tally, PassKind pass,
                  size_t slot, float bound, size_t& ranks);

// Writes the pass's outputs in their fixed order of opens, writes and closes.
void writePassOutputs(FileTable& files, Console& console, const BulletinSettings& settings,
                      const ColourEscapes& escapes, const UserTally& tally, PassKind pass);

}  // namespace quill
