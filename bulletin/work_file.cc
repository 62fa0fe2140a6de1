#include "bulletin/work_file.h"

#include <cstdint>

#include "textio/file_handles.h"
#include "textio/number_text.h"

namespace quill {

namespace {

// A count as the work file writes it: a whole number below 10,000,000 is its digits, written
// straight into the line; any other goes through its number text.
void appendCount(Text& line, float value) {
  if (!(value >= 0 && value < 10000000.0f &&
        static_cast<float>(static_cast<std::uint32_t>(value)) == value)) {
    line += workItemText(value);
    return;
  }
  char digits[8];
  char* p = digits + sizeof digits;
  auto n = static_cast<std::uint32_t>(value);
  do *--p = static_cast<char>('0' + n % 10);
  while (n /= 10);
  line.append(p, static_cast<size_t>(digits + sizeof digits - p));
}

}  // namespace

void writeWorkFileLines(FileTable& files, const UserTally& t) {
  Text line;  // one line at a time, its storage kept from line to line
  for (size_t slot = 0; slot < t.slotCount(); ++slot) {
    line.assign(1, '"');
    line += t.names[slot];
    line += "\",";
    appendCount(line, t.fileCounts[slot]);
    line += ',';
    appendCount(line, t.byteCounts[slot]);
    line += "\r\n";
    writeBytes(files, kWorkHandle, line.data(), line.size());
  }
}

}  // namespace quill
