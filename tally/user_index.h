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
    std::uint64_t head = 0;  // the name's first eight bytes, zero-padded
    std::uint64_t tail = 0;  // its last eight (all of a shorter one), zero-padded
    std::uint32_t hash = 0;
    std::uint32_t length = 0;
    std::uint32_t slot = 0;  // the slot plus one; 0: the entry is free
  };
  std::vector<Entry> entries;  // a power of two of them, at most half in use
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
// on: a board of many callers has an index larger than the caches.
inline void prefetchEntry(const UserIndex& index, const UserKey& key) {
  if (!index.entries.empty())
    __builtin_prefetch(&index.entries[key.hash & (index.entries.size() - 1)]);
}

// The slot of name (whose key this is) among names (the slots' names, which the index was
// filled from), or the new slot `names.size()` entered for it when it has none; `added` says
// which.
std::size_t findOrAddSlot(UserIndex& index, const std::vector<Text>& names, std::string_view name,
                          const UserKey& key, bool& added);
// Forgets every name and keeps the capacity: the next pass has as many callers, or nearly.
void clearIndex(UserIndex& index);

}  // namespace quill
