#pragma once
// Finds a caller's slot by name: a flat open-addressing table of hashes, lengths, first and
// last bytes and slots, so that most lookups touch one entry and no name at all.

#include <cstdint>
#include <string_view>
#include <vector>

#include "textio/text_ops.h"

namespace quill {

struct UserIndex {
  struct Entry {
    std::uint32_t hash = 0;
    std::uint32_t slot = 0;  // the slot plus one; 0: the entry is free
  };
  // What a slot's name is compared by: its length, its first eight bytes and its last eight
  // (all of a shorter one), zero-padded.
  struct SlotKey {
    std::uint64_t head = 0, tail = 0;
    std::uint32_t length = 0;
  };
  std::vector<Entry> entries;  // a power of two of them, at most half in use: small, so that
                               // most lookups find theirs in a near cache
  std::vector<SlotKey> keys;   // by slot
  std::size_t used = 0;
};

// A name's first and last words and its hash, which takes in every byte: worked out once, to
// ask for its entry ahead (prefetchEntry) and then to find it.
struct UserKey {
  std::uint64_t head = 0, tail = 0;
  std::uint32_t hash = 0;
};
UserKey userKey(std::string_view name);

// Has the memory bring in the entry where the search for key begins, while other work goes
// on: a board of many callers has an index larger than the nearest caches.
inline void prefetchEntry(const UserIndex& index, const UserKey& key) {
  if (!index.entries.empty())
    __builtin_prefetch(&index.entries[key.hash & (index.entries.size() - 1)]);
}
// The same for the slot key of the entry found there: the likely one (once the entry is in).
inline void prefetchSlotKey(const UserIndex& index, const UserKey& key) {
  if (index.entries.empty()) return;
  const std::uint32_t slot = index.entries[key.hash & (index.entries.size() - 1)].slot;
  if (slot != 0) __builtin_prefetch(&index.keys[slot - 1]);
}

// The slot of name (whose key this is) among names (the slots' names, which the index was
// filled from), or the new slot `names.size()` entered for it when it has none; `added` says
// which.
std::size_t findOrAddSlot(UserIndex& index, const std::vector<Text>& names, std::string_view name,
                          const UserKey& key, bool& added);
// Forgets every name and keeps the capacity: the next pass has as many callers, or nearly.
void clearIndex(UserIndex& index);

}  // namespace quill
