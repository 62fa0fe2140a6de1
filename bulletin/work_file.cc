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
  int power = 0;
  std::uint64_t scale = 1;
  while (n / scale >= 100000000) scale *= 10, ++power;  // n / scale has eight digits
  std::uint64_t d = n / scale / 10 + (n / scale % 10 >= 5 ? 1 : 0);
  power += 7;
  if (d == 10000000) d = 1000000, ++power;
  while (d % 10 == 0) d /= 10;
  Text digits;
  appendDigits(digits, d);
  line += digits[0];
  if (digits.size() > 1) line.append(1, '.').append(digits, 1);
  line += "E+";
  if (power < 10) line += '0';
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
