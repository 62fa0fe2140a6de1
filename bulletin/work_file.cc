#include "bulletin/work_file.h"

#include "textio/file_items.h"

namespace quill {

void writeWorkFileLines(RunState& run) {
  const UserTally& t = run.tally;
  for (size_t slot = 0; static_cast<float>(slot + 1) <= t.userCount; ++slot)
    putRecord(run.files, kWorkHandle, {t.names[slot], t.fileCounts[slot], t.byteCounts[slot]});
}

}  // namespace quill
