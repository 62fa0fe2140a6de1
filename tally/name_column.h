#pragma once
// The callers' names of a pass, by slot: their bytes one after another in one block, and for
// each slot one word with its name's start and length there. A name costs its bytes and eight
// more, not a string object and, past fifteen bytes, an allocation of its own; ranking
// reorders the words and leaves the bytes where they are.

#include <cstdint>
#include <string_view>

#include "textio/large_table.h"
#include "textio/text_ops.h"

namespace quill {

struct NameColumn {
  LargeTable<char> bytes;  // every slot's name, in the order the slots were taken, then room
  std::size_t used = 0;    // the bytes the names take
  LargeTable<std::uint64_t> places;  // by slot: the name's start << 16 | its length

  std::size_t size() const { return places.size(); }
  std::string_view operator[](std::size_t slot) const {
    const std::uint64_t place = places[slot];
    return {bytes.data() + (place >> 16), static_cast<std::size_t>(place & 0xFFFF)};
  }
  // A name of at most 65,535 bytes (a text has at most 32,767). The block has room from the
  // first name on, so that even an empty name's view points at memory.
  void push_back(std::string_view name) {
    const std::size_t n = name.size();
    if (used + n >= bytes.size()) bytes.resize(2 * bytes.size() + n + 64);
    places.push_back(static_cast<std::uint64_t>(used) << 16 | n);
    copyBytes(bytes.data() + used, name.data(), n);
    used += n;
  }
  // Forgets every name and keeps the room: the next pass has as many callers, or nearly.
  void clear() {
    used = 0;
    places.clear();
  }
};

}  // namespace quill
