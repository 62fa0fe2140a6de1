#include "bulletin/work_file.h"

#include <cstring>
#include <vector>

#include "textio/file_handles.h"
#include "textio/number_text.h"

namespace quill {

void writeWorkFileLines(FileTable& files, const UserTally& t) {
  // The lines are written straight into one buffer, kept throughout, and go out some thousands
  // at a time.
  constexpr size_t kGather = 32768;
  constexpr size_t kLineRoom = 2 * kWorkItemRoom + 8;  // beside the name: quotes, commas, CR LF
  std::vector<char> lines(kGather + kLineRoom);
  size_t used = 0;
  // The names come in the order of the ranking, their bytes in that of the slots: each is
  // asked for some lines ahead, as on a board of many callers it comes from far memory.
  constexpr size_t kAhead = 16;
  for (size_t slot = 0; slot < t.slotCount(); ++slot) {
    if (slot + kAhead < t.slotCount()) __builtin_prefetch(t.names[slot + kAhead].data());
    const std::string_view name = t.names[slot];
    if (lines.size() < used + name.size() + kLineRoom) lines.resize(used + name.size() + kLineRoom);
    char* p = lines.data() + used;
    *p++ = '"';
    copyBytes(p, name.data(), name.size());
    p += name.size();
    *p++ = '"';
    *p++ = ',';
    p = putWorkItemText(p, t.fileCounts[slot]);
    *p++ = ',';
    p = putWorkItemText(p, t.byteCounts[slot]);
    *p++ = '\r';
    *p++ = '\n';
    used = static_cast<size_t>(p - lines.data());
    if (used >= kGather) {
      writeBytes(files, kWorkHandle, lines.data(), used);
      used = 0;
    }
  }
  if (used) writeBytes(files, kWorkHandle, lines.data(), used);
}

}  // namespace quill
