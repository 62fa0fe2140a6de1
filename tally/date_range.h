#pragma once
// Dates as keys that sort by year, month and day, and the range of keys a pass counts.

#include <cstdint>
#include <string_view>

#include "textio/text_ops.h"

namespace quill {

// Both bounds belong to the range.
struct DateRange {
  Text startKey;
  Text endKey;
  // Both keys of the usual eight bytes: the keys as numbers that sort as their texts do.
  bool packed = false;
  std::uint64_t packedStart = 0;
  std::uint64_t packedEnd = 0;
};

// The range of two keys, with their numbers where both have eight bytes.
DateRange makeDateRange(const Text& startKey, const Text& endKey);

// The key YYYYMMDD of an MM-DD-YYYY date, cut by position only: the last four characters,
// the first two, then two from the fourth. Any text has a key (1-5-92 gives 5-921--9).
Text dateKey(const Text& dateText);
// The same into an existing text, reusing its storage (the per-record path).
void dateKey(std::string_view dateText, Text& key);
// The same by the text operations alone: the plain twin that dateKey must always agree with.
Text dateKeyPlain(const Text& dateText);

// True when the key sorts neither before the start key nor after the end key.
bool inDateRange(const Text& key, const DateRange& range);
// The same for a record's date: a date of five bytes or more has an eight-byte key, compared
// as a number with a packed range; others go by their key's text (into `key`).
bool dateInRange(std::string_view dateText, const DateRange& range, Text& key);

// True for a date written MM-DD-YYYY: digits and dashes in place, month 01 to 12, day 01 to 31.
// Inline: the scan asks it of every record.
inline bool isCalendarDate(std::string_view d) {
  if (d.size() != 10 || d[2] != '-' || d[5] != '-') return false;
  auto digit = [&d](size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(d[i])) - '0';
  };
  unsigned month = digit(0) * 10 + digit(1), day = digit(3) * 10 + digit(4);
  return digit(0) < 10 && digit(1) < 10 && digit(3) < 10 && digit(4) < 10 && digit(6) < 10 &&
         digit(7) < 10 && digit(8) < 10 && digit(9) < 10 && month - 1 < 12 && day - 1 < 31;
}

}  // namespace quill
