#include "tally/date_range.h"

namespace quill {

namespace {

// Eight bytes as a number of the same order as their text: the first byte most significant.
std::uint64_t packed(const unsigned char* b) {
  std::uint64_t n = 0;
  for (int i = 0; i < 8; ++i) n = n << 8 | b[i];
  return n;
}

}  // namespace

void dateKey(const Text& d, Text& key) {
  size_t n = d.size();
  if (n >= 5) {  // every full date: the eight bytes by position
    key.resize(8);
    key[0] = d[n - 4], key[1] = d[n - 3], key[2] = d[n - 2], key[3] = d[n - 1];
    key[4] = d[0], key[5] = d[1], key[6] = d[3], key[7] = d[4];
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

bool dateInRange(const Text& d, const DateRange& range, Text& key) {
  const size_t n = d.size();
  if (range.packed && n >= 5) {
    const auto* b = reinterpret_cast<const unsigned char*>(d.data());
    const unsigned char k[8] = {b[n - 4], b[n - 3], b[n - 2], b[n - 1], b[0], b[1], b[3], b[4]};
    const std::uint64_t date = packed(k);
    return date >= range.packedStart && date <= range.packedEnd;
  }
  dateKey(d, key);
  return inDateRange(key, range);
}

bool inDateRange(const Text& key, const DateRange& range) {
  return compareText(key, range.startKey) != Order::Less &&
         compareText(key, range.endKey) != Order::Greater;
}

}  // namespace quill
