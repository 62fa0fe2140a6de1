#include "tally/ranking.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace quill {

void rankUsers(UserTally& tally, const Text& listByLetter) {
  const bool byFiles = compareText(listByLetter, "F") == Order::Equal;
  const auto& key = byFiles ? tally.fileCounts : tally.byteCounts;
  const auto& bytes = tally.byteCounts;
  const size_t count = tally.slotCount();
  if (count < 2) return;

  // The exchange sort of neighbours (full sweeps until one exchanges nothing) is this
  // program's ranking; a stable sort by the same strict comparison gives exactly its order,
  // since both leave slots equal in key and bytes in place. finishTally has already refused
  // the non-finite sums that could make the comparison inconsistent.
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
  tally.names = std::move(names);
  tally.fileCounts = std::move(files);
  tally.byteCounts = std::move(sums);
  tally.slotOfName.clear();  // the index names pre-ranking slots; only a scan uses it
}

}  // namespace quill
