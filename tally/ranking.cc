#include "tally/ranking.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace quill {

void rankUsers(UserTally& tally, const Text& listByLetter) {
  const bool byFiles = compareText(listByLetter, "F") == Order::Equal;
  const auto& key = byFiles ? tally.fileCounts : tally.byteCounts;
  const auto& bytes = tally.byteCounts;
  size_t count = static_cast<size_t>(tally.userCount);
  if (count < 2) return;

  // A stable sort gives the exchange sort's order exactly: both leave equal slots in place
  // and order the rest by the same strict comparison. finishTally has already refused the
  // non-finite sums that could make that comparison inconsistent.
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return key[a] > key[b] || (key[a] == key[b] && bytes[a] > bytes[b]);
  });

  std::vector<Text> names(count);
  std::vector<float> files(count), sums(count);
  for (size_t i = 0; i < count; ++i) {
    names[i] = std::move(tally.names[order[i]]);
    files[i] = tally.fileCounts[order[i]];
    sums[i] = tally.byteCounts[order[i]];
  }
  for (size_t i = 0; i < count; ++i) {
    tally.names[i] = std::move(names[i]);
    tally.fileCounts[i] = files[i];
    tally.byteCounts[i] = sums[i];
  }
  tally.slotOfName.clear();  // the index names pre-ranking slots; only a scan uses it
}

}  // namespace quill
