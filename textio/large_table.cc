#include "textio/large_table.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace quill {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a table stays with the ordinary allocator: a huge page would be mostly unused.
// The address sanitizer sees only the ordinary allocator's room, so under it every table does.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kLargeRoom = SIZE_MAX;
#else
constexpr std::size_t kLargeRoom = std::size_t{1} << 20;
#endif

std::size_t mappedLength(std::size_t n) { return (n + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* takeRoom(std::size_t n) {
  if (n < kLargeRoom) return ::operator new(n);
  if (n > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
  // Mapped with a huge page's worth to spare, then cut to a run of whole huge pages.
  const std::size_t length = mappedLength(n), spare = length + kHugePage;
  void* mapped = mmap(nullptr, spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  if (aligned + length < start + spare)
    munmap(reinterpret_cast<void*>(aligned + length), start + spare - aligned - length);
  void* room = reinterpret_cast<void*>(aligned);
  madvise(room, length, MADV_HUGEPAGE);  // a wish: without huge pages the room is as good
  return room;
}

void giveRoom(void* p, std::size_t n) noexcept {
  if (n < kLargeRoom) {
    ::operator delete(p);
    return;
  }
  munmap(p, mappedLength(n));
}

}  // namespace quill
