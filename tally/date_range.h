#pragma once
// Dates as keys that sort by year, month and day, and the range of keys a pass counts.

#include <bit>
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
// Byte by byte: the plain twin that isCalendarDate must always agree with.
inline bool isCalendarDatePlain(std::string_view d) {
  auto digit = [&d](size_t i) { return d[i] >= '0' && d[i] <= '9'; };
  if (d.size() != 10 || d[2] != '-' || d[5] != '-') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!digit(i)) return false;
  const int month = (d[0] - '0') * 10 + d[1] - '0', day = (d[3] - '0') * 10 + d[4] - '0';
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

namespace dateWords {

// A ten-byte date as two little-endian words: its first eight bytes and its last two.
struct Words {
  std::uint64_t word;
  std::uint16_t year;
};
inline Words load(std::string_view d) {
  Words w;
  std::memcpy(&w.word, d.data(), 8);
  std::memcpy(&w.year, d.data() + 8, 2);
  return w;
}

// The date's key YYYYMMDD as a number of the same order: bytes 6 to 9, 0 and 1, 3 and 4.
inline std::uint64_t packedKey(Words w) {
  const std::uint64_t bytes = (w.word >> 48 & 0xFFFF) | static_cast<std::uint64_t>(w.year) << 16 |
                              (w.word & 0xFFFF) << 32 | (w.word >> 24 & 0xFFFF) << 48;
  return __builtin_bswap64(bytes);
}

// isCalendarDate of the words, given their key: the dashes in place, the key's eight bytes
// digits (a digit's high half is 3, and still is with 6 added), and the month and the day in
// range, compared as their two digits' bytes, which order as the numbers do. No branch: the
// four answers are joined by &.
inline bool calendar(Words w, std::uint64_t key) {
  constexpr std::uint64_t kDashes = 0x0000FF0000FF0000ull;  // bytes 2 and 5
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ull, kZeros = 0x3030303030303030ull;
  const bool dashes = (w.word & kDashes) == 0x00002D00002D0000ull;
  const bool digits = (((key & kHighHalves) ^ kZeros) |
                       (((key + 0x0606060606060606ull) & kHighHalves) ^ kZeros)) == 0;
  const auto monthDay = static_cast<std::uint32_t>(key);  // "MMDD", the first byte highest
  const bool month = (monthDay >> 16) - 0x3031u <= 0x3132u - 0x3031u;    // "01" to "12"
  const bool day = (monthDay & 0xFFFFu) - 0x3031u <= 0x3331u - 0x3031u;  // "01" to "31"
  return dashes & digits & month & day;
}

}  // namespace dateWords

// The same, inline: the scan asks it of every record. It reads the first eight bytes as one
// little-endian word and the last two as another, and tests them with the date's key.
inline bool isCalendarDate(std::string_view d) {
  if constexpr (std::endian::native != std::endian::little) return isCalendarDatePlain(d);
  if (d.size() != 10) return false;
  const dateWords::Words w = dateWords::load(d);
  return dateWords::calendar(w, dateWords::packedKey(w));
}

// What the scan asks of every record's date, its bytes read once for both questions.
struct DateFacts {
  bool inRange = false;   // dateInRange
  bool calendar = false;  // isCalendarDate
};
inline DateFacts readDate(std::string_view d, const DateRange& range, Text& key) {
  if constexpr (std::endian::native == std::endian::little) {
    if (d.size() == 10 && range.packed) {
      const dateWords::Words w = dateWords::load(d);
      const std::uint64_t date = dateWords::packedKey(w);
      // Both bounds without a branch: on a log whose dates come in any order it is a coin toss.
      const bool inRange = (date >= range.packedStart) & (date <= range.packedEnd);
      return {inRange, dateWords::calendar(w, date)};
    }
  }
  return {dateInRange(d, range, key), isCalendarDate(d)};
}

}  // namespace quill
