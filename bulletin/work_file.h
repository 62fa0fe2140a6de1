#pragma once
// UPLOAD.WRK and DOWNLOAD.WRK: every ranked user as "name",files,bytes.

#include "tally/user_tally.h"
#include "textio/file_table.h"

namespace quill {

// Writes the line of every occupied slot, in ranked order, to the open work file: each as
// putRecord writes it, the plain twin.
void writeWorkFileLines(FileTable& files, const UserTally& tally);

}  // namespace quill
