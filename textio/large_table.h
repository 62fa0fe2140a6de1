#pragma once
// Room for a table that a board of many callers grows to megabytes: such room comes from the
// arena (textio/room_arena.h), in huge pages where the system gives them, and is used again
// once a table gives it back.

#include <cstddef>
#include <vector>

namespace quill {

// n bytes of room, at least as aligned as any type needs; std::bad_alloc when there is none.
void* takeRoom(std::size_t n);
// Gives back room that takeRoom gave for n bytes.
void giveRoom(void* p, std::size_t n) noexcept;

template <class T>
struct LargeTableAllocator {
  using value_type = T;
  LargeTableAllocator() = default;
  template <class U>
  LargeTableAllocator(const LargeTableAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(takeRoom(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { giveRoom(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const LargeTableAllocator<U>&) const {
    return true;
  }
};

template <class T>
using LargeTable = std::vector<T, LargeTableAllocator<T>>;

}  // namespace quill
