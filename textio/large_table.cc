#include "textio/large_table.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>

#include "textio/room_arena.h"

namespace quill {

namespace {

// Below kArenaRoom a table stays with the ordinary allocator: the tables of a board of a few
// hundred callers are that small, and a huge page would be mostly unused. Larger ones come
// from the arena, or where it has no room, from huge pages of their own past kLargeRoom.
// The address sanitizer sees only the ordinary allocator's room, so under it every table does.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kArenaRoom = SIZE_MAX;
constexpr std::size_t kLargeRoom = SIZE_MAX;
#else
constexpr std::size_t kArenaRoom = std::size_t{64} << 10;
constexpr std::size_t kLargeRoom = std::size_t{1} << 20;
#endif
// The arena's address space: 4 GB, more than the tables of any board reach (some 20 million
// callers), and free until used. Where the system allows less (a limit on address space), as
// much as it allows, down to the smallest here; past it, tables take room of their own.
constexpr std::size_t kArenaReserve = std::size_t{1} << (sizeof(std::size_t) >= 8 ? 32 : 28);
constexpr std::size_t kSmallestArena = std::size_t{64} << 20;

// The one arena, reserved at the first large table. Tables are the run's own thread's, but
// the lock keeps the arena whole whoever asks.
struct SharedArena {
  std::mutex lock;
  RoomArena arena;
  bool tried = false;
};

SharedArena& sharedArena() {
  static SharedArena* shared = new SharedArena;  // never destroyed: tables outlive statics
  return *shared;
}

void* takeFromSharedArena(std::size_t n) {
  SharedArena& shared = sharedArena();
  std::lock_guard<std::mutex> held(shared.lock);
  if (!shared.tried) {
    shared.tried = true;
    for (std::size_t size = kArenaReserve; size >= kSmallestArena; size /= 2)
      if (reserveArena(shared.arena, size)) break;
  }
  return takeFromArena(shared.arena, n);
}

bool giveToSharedArena(void* p, std::size_t n) {
  SharedArena& shared = sharedArena();
  std::lock_guard<std::mutex> held(shared.lock);
  return giveToArena(shared.arena, p, n);
}

// Room of a table's own, for a large table the arena has no room for.
void* takeOwnRoom(std::size_t n) {
  if (n < kLargeRoom) return ::operator new(n);
  if (n > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
  char* const room = mapHugePages(wholeHugePages(n), true);
  if (!room) throw std::bad_alloc();
  return room;
}

void giveOwnRoom(void* p, std::size_t n) noexcept {
  if (n < kLargeRoom)
    ::operator delete(p);
  else
    munmap(p, wholeHugePages(n));
}

}  // namespace

void* takeRoom(std::size_t n) {
  if (n < kArenaRoom) return ::operator new(n);
  if (void* room = takeFromSharedArena(n)) return room;
  return takeOwnRoom(n);
}

void giveRoom(void* p, std::size_t n) noexcept {
  if (n < kArenaRoom) {
    ::operator delete(p);
    return;
  }
  if (giveToSharedArena(p, n)) return;
  giveOwnRoom(p, n);
}

}  // namespace quill
