#include "tally/ranking.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace quill {

namespace {

// A finite single as an unsigned integer of the same order, -0 as +0 (the two compare equal).
std::uint32_t orderKey(float value) {
  value += 0.0f;
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

struct Ranked {
  std::uint64_t key;  // the ranking count, then the bytes, as order keys
  std::uint32_t slot;
};

// Descending keys, equal keys in the order they come (here: by slot). A stable radix sort a
// byte at a time from the lowest, passing over the bytes that all keys share: on a board of
// many callers it is several times quicker than a comparison sort. The counts of every byte
// come from one sweep.
void sortDescending(std::vector<Ranked>& ranked) {
  std::vector<size_t> counts(8 * 256);
  for (const Ranked& r : ranked)
    for (int b = 0; b < 8; ++b) ++counts[b * 256 + (255 - (r.key >> (8 * b) & 0xFF))];
  std::vector<Ranked> other(ranked.size());
  for (int b = 0; b < 8; ++b) {
    size_t* c = &counts[static_cast<size_t>(b) * 256];
    if (c[255 - (ranked[0].key >> (8 * b) & 0xFF)] == ranked.size()) continue;
    size_t start = 0;
    for (int i = 0; i < 256; ++i) start += std::exchange(c[i], start);
    for (const Ranked& r : ranked) other[c[255 - (r.key >> (8 * b) & 0xFF)]++] = r;
    ranked.swap(other);
  }
}

}  // namespace

void rankUsers(UserTally& tally, const Text& listByLetter) {
  const bool byFiles = compareText(listByLetter, "F") == Order::Equal;
  const auto& key = byFiles ? tally.fileCounts : tally.byteCounts;
  const auto& bytes = tally.byteCounts;
  const size_t count = tally.slotCount();
  if (count < 2) return;

  // The exchange sort of neighbours (full sweeps until one exchanges nothing) is this
  // program's ranking: descending key, then descending bytes, slots equal in both in their
  // order. Sorting packed integer keys with the slot as the last tie-break gives exactly its
  // order; finishTally has already refused the non-finite sums that have no place in it.
  std::vector<Ranked> ranked(count);
  for (size_t i = 0; i < count; ++i)
    ranked[i] = {static_cast<std::uint64_t>(orderKey(key[i])) << 32 | orderKey(bytes[i]),
                 static_cast<std::uint32_t>(i)};
  sortDescending(ranked);

  // Position i takes the user of slot ranked[i].slot. The slots are read in that order, each
  // asked for a few positions ahead: on a board of many callers they come from far memory.
  constexpr size_t kAhead = 32;
  // The names' bytes stay where they are: only their places move.
  std::vector<std::uint64_t> places(count);
  std::vector<float> files(count), sums(count);
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      const size_t later = ranked[i + kAhead].slot;
      __builtin_prefetch(&tally.names.places[later]);
      __builtin_prefetch(&tally.fileCounts[later]);
      __builtin_prefetch(&tally.byteCounts[later]);
    }
    const size_t slot = ranked[i].slot;
    places[i] = tally.names.places[slot];
    files[i] = tally.fileCounts[slot];
    sums[i] = tally.byteCounts[slot];
  }
  tally.names.places = std::move(places);
  tally.fileCounts = std::move(files);
  tally.byteCounts = std::move(sums);
  clearIndex(tally.slotOfName);  // the index names pre-ranking slots; only a scan uses it
}

}  // namespace quill
