#include "textio/room_arena.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "textio/large_table.h"

namespace quill {
namespace {

constexpr std::size_t kMB = std::size_t{1} << 20;

struct Block {
  unsigned char* at;
  std::size_t size;
  unsigned char mark;
};

std::size_t offsetOf(const RoomArena& arena, const void* p) {
  return static_cast<std::size_t>(static_cast<const char*>(p) - arena.base);
}

// Random takes and gives, each block filled with its own byte: no block overlaps another
// (each keeps its bytes through everything after), and the blocks in use and the holes
// together are exactly the arena below its top.
TEST(RoomArenaTest, BlocksNeverOverlapAndHolesAccountForTheRest) {
  RoomArena arena;
  ASSERT_TRUE(reserveArena(arena, 64 * kMB));
  std::mt19937 random(7);
  std::vector<Block> live;
  for (int step = 0; step < 3000; ++step) {
    if (live.empty() || random() % 5 < 3) {
      const std::size_t largest = random() % 4 ? 200000 : 3 * kMB;
      const std::size_t size = 1 + random() % largest;
      auto* at = static_cast<unsigned char*>(takeFromArena(arena, size));
      if (!at) {
        ASSERT_GT(size, arena.reserved - arena.top) << step;  // full, not refused
        continue;
      }
      ASSERT_LE(offsetOf(arena, at) + size, arena.usable) << step;
      const auto mark = static_cast<unsigned char>(step);
      std::memset(at, mark, size);
      live.push_back({at, size, mark});
    } else {
      const std::size_t k = random() % live.size();
      ASSERT_TRUE(giveToArena(arena, live[k].at, live[k].size));
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (step % 100 != 0) continue;
    std::size_t inUse = 0, inHoles = 0, lastHoleEnd = 0;
    for (const Block& b : live) {
      for (std::size_t i = 0; i < b.size; i += 4093) ASSERT_EQ(b.at[i], b.mark) << step;
      ASSERT_EQ(b.at[b.size - 1], b.mark) << step;
      inUse += (b.size + 65535) / 65536 * 65536;
    }
    for (const auto& [start, length] : arena.holes) {
      ASSERT_GE(start, lastHoleEnd) << step;
      if (inHoles != 0) {
        ASSERT_NE(start, lastHoleEnd) << "neighbouring holes not merged";
      }
      lastHoleEnd = start + length;
      inHoles += length;
    }
    ASSERT_LT(lastHoleEnd, arena.top + 1) << step;
    ASSERT_EQ(inUse + inHoles, arena.top) << step;
  }
  for (const Block& b : live) ASSERT_TRUE(giveToArena(arena, b.at, b.size));
  EXPECT_EQ(arena.top, 0u);
  EXPECT_TRUE(arena.holes.empty());
  releaseArena(arena);
}

// The lowest hole that fits is used again, neighbours merge, and a full arena or a block
// that is not its own leave the caller to find room elsewhere.
TEST(RoomArenaTest, HolesAreUsedAgainAndAFullArenaSaysSo) {
  RoomArena arena;
  ASSERT_TRUE(reserveArena(arena, 4 * kMB));
  void* a = takeFromArena(arena, 100000);  // two blocks of 64 KB
  void* b = takeFromArena(arena, kMB);
  void* c = takeFromArena(arena, 1);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(offsetOf(arena, a), 0u);
  EXPECT_EQ(offsetOf(arena, b), 2 * 65536u);
  EXPECT_EQ(offsetOf(arena, c), 2 * 65536u + kMB);
  EXPECT_EQ(takeFromArena(arena, 3 * kMB), nullptr);  // more than is left above the top
  ASSERT_TRUE(giveToArena(arena, b, kMB));
  EXPECT_EQ(takeFromArena(arena, 70000), b);  // the hole that b left
  ASSERT_TRUE(giveToArena(arena, b, 70000));
  ASSERT_TRUE(giveToArena(arena, a, 100000));
  EXPECT_EQ(takeFromArena(arena, kMB + 2 * 65536), a);  // a's block and b's, merged
  int elsewhere = 0;
  EXPECT_FALSE(giveToArena(arena, &elsewhere, sizeof elsewhere));
  ASSERT_TRUE(giveToArena(arena, c, 1));  // the top block: the top comes down to a's end
  EXPECT_EQ(arena.top, kMB + 2 * 65536u);
  EXPECT_TRUE(arena.holes.empty());
  releaseArena(arena);
  EXPECT_EQ(takeFromArena(arena, 1), nullptr);  // nothing reserved
}

#if !defined(__SANITIZE_ADDRESS__)
// Exits 0 when an arena asked for more pages than a limit on writable memory allows says it
// has no room.
void askPastTheDataLimit() {
  RoomArena arena;
  if (!reserveArena(arena, 1024 * kMB)) std::_Exit(3);
  rlimit data;
  getrlimit(RLIMIT_DATA, &data);
  data.rlim_cur = 256 * kMB;
  if (setrlimit(RLIMIT_DATA, &data) != 0) std::_Exit(4);
  std::_Exit(takeFromArena(arena, 512 * kMB) == nullptr ? 0 : 5);
}

// Exits 0 when a table grows to 8 MB and keeps its contents with too little address space
// for the smallest arena, but room for the table and its growth.
void growWithoutAnArena() {
  unsigned long pages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm || std::fscanf(statm, "%lu", &pages) != 1) std::_Exit(3);
  std::fclose(statm);
  rlimit space;
  space.rlim_cur = space.rlim_max = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 40 * kMB;
  if (setrlimit(RLIMIT_AS, &space) != 0) std::_Exit(4);
  LargeTable<std::uint64_t> table;
  for (std::uint64_t i = 0; i < 1000000; ++i) table.push_back(i * 7);
  for (std::uint64_t i = 0; i < table.size(); ++i)
    if (table[i] != i * 7) std::_Exit(5);
  std::_Exit(0);
}

// Where the system gives no more pages the arena says so; where it gives no address space for
// an arena at all, the tables take room of their own. Each in a fresh process of its own, as
// the limits are the process's and the arena is reserved once in a process.
TEST(RoomArenaDeathTest, WithoutPagesOrAddressSpaceTablesStillGrow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(askPastTheDataLimit(), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(growWithoutAnArena(), testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace quill
