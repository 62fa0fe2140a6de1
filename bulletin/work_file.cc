#include "bulletin/work_file.h"

#include "textio/file_handles.h"
#include "textio/file_items.h"

namespace quill {

void writeWorkFileLines(FileTable& files, const UserTally& t) {
  for (size_t slot = 0; slot < t.slotCount(); ++slot)
    putRecord(files, kWorkHandle, {t.names[slot], t.fileCounts[slot], t.byteCounts[slot]});
}

}  // namespace quill
