#pragma once
// Finds a caller's slot by name: a flat open-addressing table of hashes, lengths, first and
// last bytes and slots, so that most lookups touch one entry and no name at all.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "tally/name_column.h"
#include "textio/large_table.h"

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
  LargeTable<Entry> entries;  // a power of two of them, at most three quarters in use: small,
                              // as each page of it costs a fault and each line a miss
  LargeTable<SlotKey> keys;   // by slot
  std::size_t used = 0;
};

// A name's first and last words and its hash, which takes in every byte: worked out once, to
// ask for its entry ahead (prefetchEntry) and then to find it.
struct UserKey {
  std::uint64_t head = 0, tail = 0;
  std::uint32_t hash = 0;
};

// Up to eight bytes from p, zero-padded: one load for a name of eight bytes or more.
inline std::uint64_t nameWord(const char* p, std::size_t n) {
  std::uint64_t w = 0;
  if (n >= 8) {
    std::memcpy(&w, p, 8);
    return w;
  }
  for (std::size_t i = 0; i < n; ++i)
    w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return w;
}

// Two words folded into one through their full 128-bit product.
inline std::uint64_t mixWords(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 p =
      static_cast<unsigned __int128>(a ^ 0x9E3779B97F4A7C15ull) * (b ^ 0xD6E8FEB86659FD93ull);
  return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
}

// The key of the n bytes from p, given its first and last words: the hash takes in the rest.
inline UserKey keyOfWords(const char* p, std::size_t n, std::uint64_t head, std::uint64_t tail) {
  std::uint64_t h = mixWords(head ^ n, tail);
  for (std::size_t i = 8; i + 8 < n; i += 8) h = mixWords(h, nameWord(p + i, 8));
  return {head, tail, static_cast<std::uint32_t>(h >> 32)};
}

// The key of a name; inline, as the scan asks it of every record in range.
inline UserKey userKey(std::string_view name) {
  const std::size_t n = name.size();
  return keyOfWords(name.data(), n, nameWord(name.data(), n),
                    n <= 8 ? 0 : nameWord(name.data() + n - 8, 8));
}

// The same key for a name that has at least eight readable bytes from its start (a record's
// name in the read buffer, which a record's date and the buffer's slack follow): its words
// loaded whole and masked, with no branch on its length, which on most boards varies from
// record to record around eight.
inline UserKey userKeyOfBufferedName(std::string_view name) {
  const std::size_t n = name.size();
  const char* p = name.data();
  std::uint64_t head = 0, tail = 0;
  std::memcpy(&head, p, 8);
  std::memcpy(&tail, p + (n > 8 ? n - 8 : 0), 8);
  const std::uint64_t shortMask = (1ull << (8 * (n & 7))) - 1;
  head &= shortMask | (0 - static_cast<std::uint64_t>(n >= 8));
  tail &= 0 - static_cast<std::uint64_t>(n > 8);
  return keyOfWords(p, n, head, tail);
}

// Has the memory bring in the entry where the search for key begins, while other work goes
// on: a board of many callers has an index larger than the nearest caches.
inline void prefetchEntry(const UserIndex& index, const UserKey& key) {
  if (!index.entries.empty())
    __builtin_prefetch(&index.entries[key.hash & (index.entries.size() - 1)]);
}

// The slot of name (whose key this is) among names, when the index has it: inline, for the
// record whose user is known, nearly every one. When it has not, slot is the free entry
// where the search ended, where addSlot enters it without searching again.
inline bool findSlot(const UserIndex& index, const NameColumn& names, std::string_view name,
                     const UserKey& key, std::size_t& slot) {
  if (index.entries.empty()) return false;
  const std::size_t mask = index.entries.size() - 1;
  for (std::size_t at = key.hash & mask;; at = (at + 1) & mask) {
    const UserIndex::Entry& e = index.entries[at];
    if (e.slot == 0) {
      slot = at;
      return false;
    }
    if (e.hash != key.hash) continue;
    const UserIndex::SlotKey& k = index.keys[e.slot - 1];
    if (k.length == name.size() && k.head == key.head && k.tail == key.tail &&
        (name.size() <= 16 || names[e.slot - 1] == name)) {
      slot = e.slot - 1;
      return true;
    }
  }
}

// The new slot `names.size()` entered for name (whose key this is), which the index does not
// have, at the free entry findSlot ended at (any place while the index is empty): names are the
// slots' names, which the index was filled from.
std::size_t addSlot(UserIndex& index, const NameColumn& names, std::string_view name,
                    const UserKey& key, std::size_t freeEntry);
// Forgets every name and keeps the capacity: the next pass has as many callers, or nearly.
void clearIndex(UserIndex& index);

}  // namespace quill
