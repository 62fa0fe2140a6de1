#pragma once
// The callers' names of a pass, by slot: their bytes one after another in one block, and for
// each slot one word with its name's start and length there. A name costs its bytes and eight
// more, not a string object and, past fifteen bytes, an allocation of its own; ranking
// reorders the words and leaves the bytes where they are.

#include <cstdint>
#include <string_view>

#include "textio/large_table.h"

namespace quill {

struct NameColumn {
  LargeTable<char> bytes;            // every slot's name, in the order the slots were taken
  LargeTable<std::uint64_t> places;  // by slot: the name's start << 16 | its length

  std::size_t size() const { return places.size(); }
  bool empty() const { return places.empty(); }
  std::string_view operator[](std::size_t slot) const {
    const std::uint64_t place = places[slot];
    return {bytes.data() + (place >> 16), static_cast<std::size_t>(place & 0xFFFF)};
  }
  // A name of at most 65,535 bytes (a text has at most 32,767). The block has room from the
  // first name on, so that even an empty name's view points at memory.
  void push_back(std::string_view name) {
    if (bytes.capacity() == 0) bytes.reserve(64);
    places.push_back(static_cast<std::uint64_t>(bytes.size()) << 16 | name.size());
    bytes.insert(bytes.end(), name.begin(), name.end());
  }
  // Forgets every name and keeps the room: the next pass has as many callers, or nearly.
  void clear() {
    bytes.clear();
    places.clear();
  }
};

}  // namespace quill
