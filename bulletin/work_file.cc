#include "bulletin/work_file.h"

#include "textio/file_handles.h"
#include "textio/number_text.h"

namespace quill {

void writeWorkFileLines(FileTable& files, const UserTally& t) {
  // The lines are gathered and written some thousands at a time, into storage kept throughout.
  constexpr size_t kGather = 32768;
  Text lines;
  for (size_t slot = 0; slot < t.slotCount(); ++slot) {
    lines += '"';
    lines += t.names[slot];
    lines += "\",";
    appendWorkItemText(lines, t.fileCounts[slot]);
    lines += ',';
    appendWorkItemText(lines, t.byteCounts[slot]);
    lines += "\r\n";
    if (lines.size() >= kGather || slot + 1 == t.slotCount()) {
      writeBytes(files, kWorkHandle, lines.data(), lines.size());
      lines.clear();
    }
  }
}

}  // namespace quill
