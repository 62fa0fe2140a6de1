#pragma once
// Dates as keys that sort by year, month and day, and the range of keys a pass counts.

#include <cstdint>
#include <cstring>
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
// Inline: the scan asks it of every record. It looks at the first eight bytes as one word and
// the last two as another.
inline bool isCalendarDate(std::string_view d) {
  if (d.size() != 10) return false;
  std::uint64_t word;
  std::uint16_t year;
  std::memcpy(&word, d.data(), 8);
  std::memcpy(&year, d.data() + 8, 2);
  constexpr std::uint64_t kDashes = 0x0000FF0000FF0000ull;  // bytes 2 and 5
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  if ((word & kDashes) != (0x00002D00002D0000ull)) return false;
  // A digit's high half is 3, and still is with 6 added; the dashes count as zeros here.
  const std::uint64_t digits = (word & ~kDashes) | (kZeros & kDashes);
  const std::uint64_t yearWord = year | (kZeros & ~0xFFFFull);
  auto odd = [](std::uint64_t v) {
    return ((v & 0xF0F0F0F0F0F0F0F0ull) ^ kZeros) |
           (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) ^ kZeros);
  };
  if (odd(digits) | odd(yearWord)) return false;
  const unsigned month = (word & 0xF) * 10 + (word >> 8 & 0xF);
  const unsigned day = (word >> 24 & 0xF) * 10 + (word >> 32 & 0xF);
  return month - 1 < 12 && day - 1 < 31;
}

}  // namespace quill
