#include "tally/user_index.h"

#include <cstring>

namespace quill {

namespace {

constexpr std::size_t kFirstCapacity = 1 << 12;
constexpr std::size_t kGrowth = 4;  // large steps: few rehashes on a board of many callers

// Up to eight bytes from p, zero-padded: one load for a name of eight bytes or more.
std::uint64_t word(const char* p, std::size_t n) {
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
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 p =
      static_cast<unsigned __int128>(a ^ 0x9E3779B97F4A7C15ull) * (b ^ 0xD6E8FEB86659FD93ull);
  return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
}

// Moves every entry into a table of the new capacity, by the hashes they keep.
void rehash(UserIndex& index, std::size_t capacity) {
  std::vector<UserIndex::Entry> old = std::move(index.entries);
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

UserKey userKey(std::string_view name) {
  const std::size_t n = name.size();
  UserKey key{word(name.data(), n), n <= 8 ? 0 : word(name.data() + n - 8, 8), 0};
  std::uint64_t h = mix(key.head ^ n, key.tail);
  for (std::size_t i = 8; i + 8 < n; i += 8) h = mix(h, word(name.data() + i, 8));
  key.hash = static_cast<std::uint32_t>(h >> 32);
  return key;
}

std::size_t findOrAddSlot(UserIndex& index, const std::vector<Text>& names, std::string_view name,
                          const UserKey& key, bool& added) {
  if (index.entries.empty()) index.entries.assign(kFirstCapacity, {});
  const auto length = static_cast<std::uint32_t>(name.size());
  const std::size_t mask = index.entries.size() - 1;
  for (std::size_t at = key.hash & mask;; at = (at + 1) & mask) {
    UserIndex::Entry& e = index.entries[at];
    if (e.slot == 0) {
      added = true;
      e = {key.hash, static_cast<std::uint32_t>(names.size() + 1)};
      index.keys.push_back({key.head, key.tail, length});
      if (++index.used * 2 > index.entries.size()) rehash(index, index.entries.size() * kGrowth);
      return names.size();
    }
    if (e.hash != key.hash) continue;
    const UserIndex::SlotKey& k = index.keys[e.slot - 1];
    if (k.length == length && k.head == key.head && k.tail == key.tail &&
        (length <= 16 || std::string_view(names[e.slot - 1]) == name)) {
      added = false;
      return e.slot - 1;
    }
  }
}

void clearIndex(UserIndex& index) {
  if (index.used == 0) return;  // ranking and the next pass both clear it
  std::fill(index.entries.begin(), index.entries.end(), UserIndex::Entry{});
  index.keys.clear();
  index.used = 0;
}

}  // namespace quill
