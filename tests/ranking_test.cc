#include "tally/ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace quill {
namespace {

struct Slot {
  Text name;
  float files, bytes;
  bool operator==(const Slot&) const = default;
};

UserTally tallyOf(const std::vector<Slot>& slots) {
  UserTally t;
  for (const Slot& slot : slots) {
    t.names.push_back(slot.name);
    t.fileCounts.push_back(slot.files);
    t.byteCounts.push_back(slot.bytes);
  }
  t.userCount = static_cast<float>(slots.size());
  return t;
}

std::vector<Slot> slotsOf(const UserTally& t) {
  std::vector<Slot> slots;
  for (size_t i = 0; i < t.slotCount(); ++i)
    slots.push_back({Text(t.names[i]), t.fileCounts[i], t.byteCounts[i]});
  return slots;
}

// The reference ranking: full sweeps of neighbour exchanges until a sweep exchanges nothing.
std::vector<Slot> rankBySweeps(std::vector<Slot> s, bool byFiles) {
  auto key = [&](const Slot& x) { return byFiles ? x.files : x.bytes; };
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
      if (key(s[i]) < key(s[i + 1]) ||
          (key(s[i]) == key(s[i + 1]) && s[i + 1].bytes > s[i].bytes)) {
        std::swap(s[i], s[i + 1]);
        exchanged = true;
      }
    }
  }
  return s;
}

std::vector<Slot> ranked(const std::vector<Slot>& slots, const Text& letter) {
  UserTally t = tallyOf(slots);
  rankUsers(t, letter);
  return slotsOf(t);
}

TEST(RankingTest, WorkedExamples) {
  std::vector<Slot> slots = {{"Ann", 2, 500}, {"Bob", 3, 100}, {"Cid", 3, 900}};
  EXPECT_EQ(ranked(slots, "F"),
            (std::vector<Slot>{{"Cid", 3, 900}, {"Bob", 3, 100}, {"Ann", 2, 500}}));
  EXPECT_EQ(ranked(slots, "B"),
            (std::vector<Slot>{{"Cid", 3, 900}, {"Ann", 2, 500}, {"Bob", 3, 100}}));
  // Only the exact text F ranks by files: b, Files and the empty text rank by bytes.
  for (const char* letter : {"b", "Files", "", "f"})
    EXPECT_EQ(ranked(slots, letter), ranked(slots, "B")) << letter;
  // Equal in key and bytes: the order of first appearance stays.
  std::vector<Slot> ties = {{"X", 1, 5}, {"Y", 1, 5}, {"Z", 2, 1}};
  EXPECT_EQ(ranked(ties, "F"), (std::vector<Slot>{{"Z", 2, 1}, {"X", 1, 5}, {"Y", 1, 5}}));
  // Negative sizes rank below zero, the most negative last, in either key.
  std::vector<Slot> negative = {{"M5", -5, -5}, {"M10", -10, -10}, {"P3", 3, 3}, {"Z", 0, 0}};
  const std::vector<Slot> down = {{"P3", 3, 3}, {"Z", 0, 0}, {"M5", -5, -5}, {"M10", -10, -10}};
  EXPECT_EQ(ranked(negative, "B"), down);
  EXPECT_EQ(ranked(negative, "F"), down);
  EXPECT_EQ(ranked({{"A", 1, 1}}, "F"), (std::vector<Slot>{{"A", 1, 1}}));
  EXPECT_TRUE(ranked({}, "F").empty());
}

// The fast ranking gives exactly the sweeps' order on random tables full of ties, case-only
// name differences, empty names, negative and fractional counts and signed zeros.
TEST(RankingTest, SameOrderAsTheSweeps) {
  std::mt19937 random(20261220);
  const float values[] = {0.0f, -0.0f, 1, 2, 3, 2.5f, -1, 16777216, 1e7f, 7, -5, -10};
  const Text names[] = {"ann", "ANN", "", "Bob", "SYSOP", "bob"};
  for (int round = 0; round < 3000; ++round) {
    size_t count = random() % 40;
    std::vector<Slot> slots;
    for (size_t i = 0; i < count; ++i)
      slots.push_back(
          {names[random() % 6] + std::to_string(i), values[random() % 12], values[random() % 12]});
    for (bool byFiles : {true, false})
      ASSERT_EQ(ranked(slots, byFiles ? "F" : "B"), rankBySweeps(slots, byFiles)) << round;
  }
}

// Boards of a few thousand callers: tables far above the thousand users of a small board.
TEST(RankingTest, SameOrderAsTheSweepsOnLargeTables) {
  std::mt19937 random(4000);
  for (size_t count : {1001u, 2500u, 4000u}) {
    std::vector<Slot> slots;
    for (size_t i = 0; i < count; ++i)
      slots.push_back({"U" + std::to_string(i), static_cast<float>(random() % 30),
                       static_cast<float>(random() % 50) * 1000});
    for (bool byFiles : {true, false})
      ASSERT_EQ(ranked(slots, byFiles ? "F" : "B"), rankBySweeps(slots, byFiles)) << count;
  }
}

// A board of many callers, far past what the sweeps can rank in a test: there the sort takes
// digits of up to 16 bits. Its reference is a stable sort by the sweeps' order, which for
// counts without NaN is the same order (the sweeps are a stable sort too).
TEST(RankingTest, SameOrderAsAStableSortOnABoardOfManyCallers) {
  std::mt19937 random(100000);
  // Files as a board has them (whole, which rank by value), or with a few fractions.
  for (bool fractions : {false, true}) {
    std::vector<Slot> slots;
    for (size_t i = 0; i < 70000; ++i) {
      // Byte counts over the whole range of a single's bits: either sign, zeros, ties.
      std::uint32_t bits = static_cast<std::uint32_t>(random()) & 0xFF7FFFFFu;  // finite
      if (i % 7 == 0) bits &= 0x80000000u;                                      // a zero
      float bytes;
      std::memcpy(&bytes, &bits, sizeof bytes);
      const float files =
          static_cast<float>(random() % 300) + (fractions && i % 101 == 0 ? 0.5f : 0.0f);
      slots.push_back({"U" + std::to_string(i), files, bytes});
    }
    for (bool byFiles : {true, false}) {
      std::vector<Slot> expected = slots;
      std::stable_sort(expected.begin(), expected.end(), [byFiles](const Slot& a, const Slot& b) {
        const float ka = byFiles ? a.files : a.bytes, kb = byFiles ? b.files : b.bytes;
        return ka > kb || (ka == kb && a.bytes > b.bytes);
      });
      ASSERT_EQ(ranked(slots, byFiles ? "F" : "B"), expected) << fractions << byFiles;
    }
  }
}

// Counts whose keys differ in one of their three lower bytes only: the sort must take every
// byte that differs, however few keys it tells apart.
TEST(RankingTest, SameOrderAsTheSweepsForCountsApartInOneByte) {
  std::mt19937 random(19920405);
  auto near = [&random](std::uint32_t base) {
    const std::uint32_t bits =
        base ^ (static_cast<std::uint32_t>(random() % 256) << (8 * (random() % 3)));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  };
  for (size_t count : {300u, 3000u}) {
    std::vector<Slot> slots;
    for (size_t i = 0; i < count; ++i)  // about 10 files and 1,000,000 bytes each
      slots.push_back({"U" + std::to_string(i), near(0x41200000u), near(0x49742400u)});
    for (bool byFiles : {true, false})
      ASSERT_EQ(ranked(slots, byFiles ? "F" : "B"), rankBySweeps(slots, byFiles)) << count;
  }
}

}  // namespace
}  // namespace quill
