#include "bulletin/work_file.h"

#include "textio/file_handles.h"
#include "textio/number_text.h"

namespace quill {

void writeWorkFileLines(FileTable& files, const UserTally& t) {
  Text line;  // one line at a time, its storage kept from line to line
  for (size_t slot = 0; slot < t.slotCount(); ++slot) {
    line.assign(1, '"');
    line += t.names[slot];
    line += "\",";
    appendWorkItemText(line, t.fileCounts[slot]);
    line += ',';
    appendWorkItemText(line, t.byteCounts[slot]);
    line += "\r\n";
    writeBytes(files, kWorkHandle, line.data(), line.size());
  }
}

}  // namespace quill
