#include "bulletin/work_file.h"

#include <cstdint>

#include "textio/file_handles.h"
#include "textio/number_text.h"

namespace quill {

namespace {

// Appends the digits of n.
void appendDigits(Text& line, std::uint64_t n) {
  char digits[20];
  char* p = digits + sizeof digits;
  do *--p = static_cast<char>('0' + n % 10);
  while (n /= 10);
  line.append(p, static_cast<size_t>(digits + sizeof digits - p));
}

// A whole number of eight digits or more, as its number text has it: seven significant
// digits (the eighth alone rounds the seventh up), no trailing zeros, an exponent of two.
void appendLargeWhole(Text& line, std::uint64_t n) {
  char all[20];
  char* first = all + sizeof all;
  for (; n; n /= 10) *--first = static_cast<char>('0' + n % 10);
  int power = static_cast<int>(all + sizeof all - first) - 1;
  std::uint32_t d = 0;
  for (int i = 0; i < 7; ++i) d = d * 10 + static_cast<std::uint32_t>(first[i] - '0');
  if (first[7] >= '5' && ++d == 10000000) d = 1000000, ++power;
  while (d % 10 == 0) d /= 10;
  char digits[7];
  char* lead = digits + sizeof digits;
  for (; d; d /= 10) *--lead = static_cast<char>('0' + d % 10);
  line += *lead;
  if (lead + 1 < digits + sizeof digits)
    line.append(1, '.').append(lead + 1, static_cast<size_t>(digits + sizeof digits - lead - 1));
  line += power < 10 ? "E+0" : "E+";
  appendDigits(line, static_cast<std::uint64_t>(power));
}

// A count as the work file writes it: a whole number is written straight into the line, its
// digits or (from eight digits on) its E form; any other goes through its number text.
void appendCount(Text& line, float value) {
  if (value >= 0 && value < 10000000.0f &&
      static_cast<float>(static_cast<std::uint32_t>(value)) == value) {
    appendDigits(line, static_cast<std::uint32_t>(value));
  } else if (value >= 10000000.0f && value < 9223372036854775808.0f &&
             static_cast<float>(static_cast<std::uint64_t>(value)) == value) {
    appendLargeWhole(line, static_cast<std::uint64_t>(value));
  } else {
    line += workItemText(value);
  }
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
