#include "tally/date_range.h"

namespace quill {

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

bool inDateRange(const Text& key, const DateRange& range) {
  return compareText(key, range.startKey) != Order::Less &&
         compareText(key, range.endKey) != Order::Greater;
}

}  // namespace quill
