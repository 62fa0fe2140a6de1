#include "tally/user_index.h"

#include <cstring>

namespace quill {

namespace {

constexpr std::size_t kFirstCapacity = 1 << 12;
// Up to this capacity (2 MB of entries, some 200,000 callers) the index grows four times at a
// time, so that a pass of 100,000 new callers rehashes three times, not five; past it, twice.
constexpr std::size_t kQuickGrowthUpTo = std::size_t{1} << 18;

// Moves every entry into a table of the new capacity, by the hashes they keep.
void rehash(UserIndex& index, std::size_t capacity) {
  LargeTable<UserIndex::Entry> old = std::move(index.entries);
  index.entries.assign(capacity, {});
  const std::size_t mask = capacity - 1;
  for (const UserIndex::Entry& e : old) {
    if (e.slot == 0) continue;
    std::size_t at = e.hash & mask;
    while (index.entries[at].slot != 0) at = (at + 1) & mask;
    index.entries[at] = e;
  }
}

}  // namespace

std::size_t addSlot(UserIndex& index, const NameColumn& names, std::string_view name,
                    const UserKey& key, std::size_t freeEntry) {
  std::size_t at = freeEntry;
  if (index.entries.empty()) {
    index.entries.assign(kFirstCapacity, {});
    at = key.hash & (kFirstCapacity - 1);
  }
  index.entries[at] = {key.hash, static_cast<std::uint32_t>(names.size() + 1)};
  index.keys.push_back({key.head, key.tail, static_cast<std::uint32_t>(name.size())});
  const std::size_t capacity = index.entries.size();
  if (++index.used * 4 > capacity * 3)
    rehash(index, capacity * (capacity < kQuickGrowthUpTo ? 4 : 2));
  return names.size();
}

void clearIndex(UserIndex& index) {
  if (index.used == 0) return;  // ranking and the next pass both clear it
  std::fill(index.entries.begin(), index.entries.end(), UserIndex::Entry{});
  index.keys.clear();
  index.used = 0;
}

}  // namespace quill
