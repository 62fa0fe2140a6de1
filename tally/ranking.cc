#include "tally/ranking.h"

#include <algorithm>
#include <bit>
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

// Sorts items (a key << 32 | a slot) by descending key, items of equal keys in the order they
// come: a stable radix sort from the lowest digit.
void sortDescending(LargeTable<std::uint64_t>& items, LargeTable<std::uint64_t>& other) {
  // The complement's ascending order is the key's descending one.
  auto sortKey = [](std::uint64_t item) { return ~static_cast<std::uint32_t>(item >> 32); };
  // Every key lies between the least and the greatest, so shares the bits above the highest
  // in which those two differ: only the bits below it are sorted on.
  std::uint32_t least = ~0u, greatest = 0;
  for (const std::uint64_t item : items) {
    least = std::min(least, sortKey(item));
    greatest = std::max(greatest, sortKey(item));
  }
  const int bits = std::bit_width(least ^ greatest);
  if (bits == 0) return;
  // As few passes as digits of up to 16 bits allow (fewer bits for a few items, whose table of
  // counts would cost more than the passes), the bits shared out evenly among them.
  const int widest = std::clamp(static_cast<int>(std::bit_width(items.size())), 8, 16);
  const int passes = (bits + widest - 1) / widest;
  const int width = (bits + passes - 1) / passes;
  const std::uint32_t mask = (1u << width) - 1;
  auto digit = [&](std::uint64_t item, int d) { return sortKey(item) >> (width * d) & mask; };
  std::vector<std::uint32_t> counts(static_cast<std::size_t>(passes) << width);
  for (const std::uint64_t item : items)
    for (int d = 0; d < passes; ++d) ++counts[(d << width) + digit(item, d)];
  for (int d = 0; d < passes; ++d) {
    std::uint32_t* c = &counts[static_cast<std::size_t>(d) << width];
    std::uint32_t start = 0;
    for (std::uint32_t i = 0; i <= mask; ++i) start += std::exchange(c[i], start);
    for (const std::uint64_t item : items) other[c[digit(item, d)]++] = item;
    items.swap(other);
  }
}

// The item of a slot, by the order key of its count.
std::uint64_t itemOf(float count, std::uint32_t slot) {
  return static_cast<std::uint64_t>(orderKey(count)) << 32 | slot;
}

std::uint32_t slotOf(std::uint64_t item) { return static_cast<std::uint32_t>(item); }

}  // namespace

void rankUsers(UserTally& tally, const Text& listByLetter) {
  const bool byFiles = compareText(listByLetter, "F") == Order::Equal;
  const auto& bytes = tally.byteCounts;
  const size_t count = tally.slotCount();
  if (count < 2) return;

  // The exchange sort of neighbours (full sweeps until one exchanges nothing) is this
  // program's ranking: descending key, then descending bytes, slots equal in both in their
  // order. Sorting the slots stably by the bytes' order keys and then, when files rank, by
  // the files' gives exactly its order; finishTally has already refused the non-finite sums
  // that have no place in it.
  LargeTable<std::uint64_t> ranked(count), other(count);
  for (size_t i = 0; i < count; ++i) ranked[i] = itemOf(bytes[i], static_cast<std::uint32_t>(i));
  sortDescending(ranked, other);
  if (byFiles) {
    // Counts of files are whole numbers from 0, nearly always below a few thousand: as such
    // they sort in the order of their order keys, and differ in few bits, one pass of the sort.
    bool whole = true;
    for (const float files : tally.fileCounts)
      whole &= files >= 0.0f && files < 4294967296.0f &&
               static_cast<float>(static_cast<std::uint32_t>(files)) == files;
    for (std::uint64_t& item : ranked) {
      const float files = tally.fileCounts[slotOf(item)];
      const std::uint64_t key = whole ? static_cast<std::uint32_t>(files) : orderKey(files);
      item = key << 32 | slotOf(item);
    }
    sortDescending(ranked, other);
  }

  // Position i takes the user of the slot of ranked[i]. The slots are read in that order, each
  // asked for a few positions ahead: on a board of many callers they come from far memory.
  constexpr size_t kAhead = 32;
  // The names' bytes stay where they are: only their places move.
  LargeTable<std::uint64_t> places(count);
  LargeTable<float> files(count), sums(count);
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      const size_t later = slotOf(ranked[i + kAhead]);
      __builtin_prefetch(&tally.names.places[later]);
      __builtin_prefetch(&tally.fileCounts[later]);
      __builtin_prefetch(&tally.byteCounts[later]);
    }
    const size_t slot = slotOf(ranked[i]);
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
