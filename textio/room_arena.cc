#include "textio/room_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace quill {

namespace {

// Blocks are whole multiples of this, so that a hole left by one table fits another.
constexpr std::size_t kBlock = std::size_t{64} << 10;

// The length of the block for n bytes; 0 when there is none.
std::size_t blockLength(std::size_t n) {
  return n > SIZE_MAX - (kBlock - 1) ? 0 : (n + kBlock - 1) & ~(kBlock - 1);
}

}  // namespace

char* mapHugePages(std::size_t n, bool usable) {
  if (n == 0 || n % kHugePage != 0 || n > SIZE_MAX - kHugePage) return nullptr;
  // Mapped with a huge page's worth to spare, then cut to a stretch that starts at one.
  const std::size_t spare = n + kHugePage;
  void* mapped =
      usable ? mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
             : mmap(nullptr, spare, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = wholeHugePages(start);
  if (aligned > start) munmap(mapped, aligned - start);
  if (aligned + n < start + spare)
    munmap(reinterpret_cast<void*>(aligned + n), start + spare - aligned - n);
  char* const room = reinterpret_cast<char*>(aligned);
  madvise(room, n, MADV_HUGEPAGE);  // a wish: without huge pages the room is as good
  return room;
}

bool reserveArena(RoomArena& arena, std::size_t n) {
  char* const base = mapHugePages(n, false);
  if (!base) return false;
  arena = RoomArena{};
  arena.base = base;
  arena.reserved = n;
  return true;
}

void* takeFromArena(RoomArena& arena, std::size_t n) {
  const std::size_t length = blockLength(n);
  if (!arena.base || length == 0) return nullptr;
  for (auto hole = arena.holes.begin(); hole != arena.holes.end(); ++hole) {
    if (hole->second < length) continue;
    const std::size_t at = hole->first, rest = hole->second - length;
    arena.holes.erase(hole);
    try {
      if (rest) arena.holes.emplace(at + length, rest);
    } catch (...) {  // no memory for the note: the rest stays unused
    }
    return arena.base + at;
  }
  if (length > arena.reserved - arena.top) return nullptr;
  const std::size_t end = arena.top + length;
  if (end > arena.usable) {
    // Whole huge pages at a time: a huge page is only given where it is usable whole.
    const std::size_t usable = std::min(arena.reserved, wholeHugePages(end));
    if (mprotect(arena.base + arena.usable, usable - arena.usable, PROT_READ | PROT_WRITE) != 0)
      return nullptr;
    arena.usable = usable;
  }
  void* block = arena.base + arena.top;
  arena.top = end;
  return block;
}

bool giveToArena(RoomArena& arena, void* p, std::size_t n) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  const auto base = reinterpret_cast<std::uintptr_t>(arena.base);
  if (!arena.base || address < base || address - base >= arena.reserved) return false;
  std::size_t at = address - base, length = blockLength(n);
  // Merged with the free neighbours on each side, so that holes do not splinter.
  auto next = arena.holes.lower_bound(at);
  if (next != arena.holes.end() && next->first == at + length) {
    length += next->second;
    next = arena.holes.erase(next);
  }
  if (next != arena.holes.begin()) {
    const auto before = std::prev(next);
    if (before->first + before->second == at) {
      at = before->first;
      length += before->second;
      arena.holes.erase(before);
    }
  }
  if (at + length == arena.top) {
    arena.top = at;
    return true;
  }
  try {
    arena.holes.emplace(at, length);
  } catch (...) {  // no memory for the note: the block stays unused
  }
  return true;
}

void releaseArena(RoomArena& arena) {
  if (arena.base) munmap(arena.base, arena.reserved);
  arena = RoomArena{};
}

}  // namespace quill
