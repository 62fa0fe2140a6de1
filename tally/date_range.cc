#include "tally/date_range.h"

#include <bit>
#include <cstring>

namespace quill {

namespace {

// Eight bytes as a number of the same order as their text: the first byte most significant.
std::uint64_t packed(const unsigned char* b) {
  std::uint64_t n;
  std::memcpy(&n, b, 8);
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(n);
  return n;
}

// The key of a date of five bytes or more: its eight bytes by position.
void fullKey(std::string_view d, char* key) {
  const size_t n = d.size();
  std::memcpy(key, d.data() + n - 4, 4);
  std::memcpy(key + 4, d.data(), 2);
  std::memcpy(key + 6, d.data() + 3, 2);
}

}  // namespace

void dateKey(std::string_view d, Text& key) {
  size_t n = d.size();
  if (n >= 5) {  // every full date
    key.resize(8);
    fullKey(d, key.data());
    return;
  }
  key.assign(d, 0, 4);
  key.append(d, 0, 2);
  if (n == 4) key.append(d, 3, 1);
}

Text dateKey(const Text& dateText) {
  Text key;
  dateKey(dateText, key);
  return key;
}

Text dateKeyPlain(const Text& d) {
  return joinText(joinText(rightText(d, 4), leftText(d, 2)), midText(d, 4, 2));
}

DateRange makeDateRange(const Text& startKey, const Text& endKey) {
  DateRange range{startKey, endKey};
  range.packed = startKey.size() == 8 && endKey.size() == 8;
  if (range.packed) {
    range.packedStart = packed(reinterpret_cast<const unsigned char*>(startKey.data()));
    range.packedEnd = packed(reinterpret_cast<const unsigned char*>(endKey.data()));
  }
  return range;
}

bool dateInRange(std::string_view d, const DateRange& range, Text& key) {
  if (range.packed && d.size() >= 5) {
    char k[8];
    fullKey(d, k);
    const std::uint64_t date = packed(reinterpret_cast<const unsigned char*>(k));
    return (date >= range.packedStart) & (date <= range.packedEnd);  // both, without a branch
  }
  dateKey(d, key);
  return inDateRange(key, range);
}

bool inDateRange(const Text& key, const DateRange& range) {
  return compareText(key, range.startKey) != Order::Less &&
         compareText(key, range.endKey) != Order::Greater;
}

}  // namespace quill
