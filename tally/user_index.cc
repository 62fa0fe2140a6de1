#include "tally/user_index.h"

#include <cstring>
#include <functional>

namespace quill {

namespace {

constexpr std::size_t kFirstCapacity = 1 << 12;
constexpr std::size_t kGrowth = 4;  // large steps: few rehashes on a board of many callers

std::uint64_t headOf(std::string_view name) {
  std::uint64_t head = 0;
  std::memcpy(&head, name.data(), name.size() < 8 ? name.size() : 8);
  return head;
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

std::size_t findOrAddSlot(UserIndex& index, const std::vector<Text>& names, std::string_view name,
                          bool& added) {
  if (index.entries.empty()) index.entries.assign(kFirstCapacity, {});
  const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
  const auto length = static_cast<std::uint32_t>(name.size());
  const std::uint64_t head = headOf(name);
  const std::size_t mask = index.entries.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    UserIndex::Entry& e = index.entries[at];
    if (e.slot == 0) {
      added = true;
      e = {head, hash, length, static_cast<std::uint32_t>(names.size() + 1)};
      if (++index.used * 2 > index.entries.size()) rehash(index, index.entries.size() * kGrowth);
      return names.size();
    }
    if (e.hash == hash && e.length == length && e.head == head &&
        (length <= 8 || std::string_view(names[e.slot - 1]) == name)) {
      added = false;
      return e.slot - 1;
    }
  }
}

void clearIndex(UserIndex& index) {
  std::fill(index.entries.begin(), index.entries.end(), UserIndex::Entry{});
  index.used = 0;
}

}  // namespace quill
