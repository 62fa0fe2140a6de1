#pragma once
// One stretch of address space from which the large tables take their room, in huge pages.
// A fresh page costs far more than the bytes it holds: on a board of 100,000 callers the
// tables touched about a thousand fresh 4 KB pages a run, each a fault. In the arena, room a
// table gives back (the old room of a table that grew, a ranking's scratch) is handed out
// again with its pages already in, and fresh room comes a huge page at a time.

#include <cstddef>
#include <map>

namespace quill {

// A huge page's bytes, and n bytes rounded up to whole huge pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t wholeHugePages(std::size_t n) {
  return (n + kHugePage - 1) & ~(kHugePage - 1);
}

struct RoomArena {
  char* base = nullptr;      // null: nothing reserved
  std::size_t reserved = 0;  // bytes of address space from base
  std::size_t usable = 0;    // of them, readable and writable: whole huge pages
  std::size_t top = 0;       // of them, handed out at some time; above it all is free
  std::map<std::size_t, std::size_t> holes;  // free blocks below top: start, length
};

// n bytes of address space (a multiple of 2 MB) that start at a huge page and ask for huge
// pages: readable and writable when usable, else only reserved. Null when the system refuses.
char* mapHugePages(std::size_t n, bool usable);
// Reserves n bytes of address space (a multiple of 2 MB), none of it usable yet; false when
// the system refuses them.
bool reserveArena(RoomArena& arena, std::size_t n);
// A block of at least n bytes, the lowest that fits; null when the arena has no such room
// (none reserved, or full, or the system refuses more pages), and the caller takes room
// elsewhere.
void* takeFromArena(RoomArena& arena, std::size_t n);
// Gives back the block that takeFromArena gave for n bytes; false when p is not the arena's.
bool giveToArena(RoomArena& arena, void* p, std::size_t n);
// Gives the address space back; every block must have been given back first.
void releaseArena(RoomArena& arena);

}  // namespace quill
