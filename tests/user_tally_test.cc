#include "tally/user_tally.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

#include "textio/run_error.h"

namespace quill {
namespace {

TEST(UserTallyTest, SlotsInOrderOfFirstRecord) {
  UserTally t;
  startTally(t);
  tallyRecord(t, "Ann", 100);
  tallyRecord(t, "Bob", 50);
  tallyRecord(t, "Ann", 30);
  tallyRecord(t, "Cid", 10);
  finishTally(t);
  EXPECT_EQ(t.names[0], "Ann");
  EXPECT_EQ(t.fileCounts[0], 2);
  EXPECT_EQ(t.byteCounts[0], 130);
  EXPECT_EQ(t.names[1], "Bob");
  EXPECT_EQ(t.byteCounts[1], 50);
  EXPECT_EQ(t.names[2], "Cid");
  EXPECT_EQ(t.userCount, 3);
  EXPECT_EQ(t.recordCount, 4);
  EXPECT_EQ(t.totalBytes, 190);
}

// Names match exactly: case-only differences, the empty name, names alike in their first and
// last bytes, and names that differ by a trailing byte 0 are users of their own.
TEST(UserTallyTest, ExactNames) {
  UserTally t;
  startTally(t);
  for (const char* name : {"ann", "ANN", "", "Ann", "", "ANN "}) tallyRecord(t, name, 1);
  EXPECT_EQ(t.userCount, 5);
  EXPECT_EQ(t.names[2], "");
  EXPECT_EQ(t.fileCounts[2], 2);
  startTally(t);
  using namespace std::string_view_literals;
  for (auto name : {"FIRSTNAMEX LASTNAME"sv, "FIRSTNAMEY LASTNAME"sv, "FIRSTNAMEX LASTNAME"sv,
                    "ABCDEFGH12345678"sv, "ABCDEFGH22345678"sv, "ABCDEFGH"sv, "ABCDEFGH\0"sv})
    tallyRecord(t, name, 1);
  EXPECT_EQ(t.userCount, 6);
  EXPECT_EQ(t.fileCounts[0], 2);
}

// Sums are singles rounded as stored: 16,777,216 plus one byte stays 16,777,216.
TEST(UserTallyTest, SinglePrecisionSums) {
  UserTally t;
  startTally(t);
  tallyRecord(t, "A", 16777216);
  tallyRecord(t, "A", 1);
  EXPECT_EQ(t.byteCounts[0], 16777216.0f);
  tallyRecord(t, "A", 3);  // 16777219 rounds to the even neighbour 16777220
  EXPECT_EQ(t.byteCounts[0], 16777220.0f);
}

// A batch's records join the pass's count at once; it must be the count that adding them one
// at a time gives, which stops at 2^24 (a pass of more records counts 16777216).
TEST(UserTallyTest, ABatchCountsAsItsRecordsOneByOne) {
  for (float start : {0.0f, 1000.0f, 16777200.0f, 16777215.0f, 16777216.0f}) {
    float oneByOne = start;
    for (int n = 0; n <= 40; ++n) {
      ASSERT_EQ(countAfter(start, n), oneByOne) << start << " + " << n;
      oneByOne = oneByOne + 1.0f;
    }
  }
}

// The table has no capacity of its own: every distinct user gets a slot, in order of arrival.
TEST(UserTallyTest, EveryDistinctUserHasASlot) {
  UserTally t;
  startTally(t);
  for (int i = 0; i < 100000; ++i) tallyRecord(t, "U" + std::to_string(i), 1);
  tallyRecord(t, "U5", 1);  // a known user still counts in its own slot
  EXPECT_EQ(t.userCount, 100000);
  ASSERT_EQ(t.slotCount(), 100000u);
  EXPECT_EQ(t.names[99999], "U99999");
  EXPECT_EQ(t.fileCounts[5], 2);
  EXPECT_EQ(t.recordCount, 100001);
  // Many names alike in their first and last bytes: some share a hash, and are still apart.
  startTally(t);
  char digits[9];
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 200000; ++i) {
      std::snprintf(digits, sizeof digits, "%08d", i);
      tallyRecord(t, "CALLER #" + std::string(digits) + (round ? "LASTNAME" : ""), 1);
    }
  EXPECT_EQ(t.slotCount(), 400000u);
  tallyRecord(t, "CALLER #00000007LASTNAME", 1);
  EXPECT_EQ(t.fileCounts[200007], 2);
  // Every name of two bytes, all 65,536 of them: short names are whole in their key.
  startTally(t);
  for (int i = 0; i < 65536; ++i) tallyRecord(t, std::string{char(i & 0xFF), char(i >> 8)}, 1);
  EXPECT_EQ(t.slotCount(), 65536u);
}

// Names of every length a text may have keep their bytes and their slots, long ones that
// differ only in their middle among them.
TEST(UserTallyTest, NamesOfEveryLengthKeepTheirSlots) {
  std::vector<Text> names;
  for (size_t length : {0u, 1u, 15u, 16u, 17u, 255u, 256u, 4000u, 32767u})
    for (char middle : {'a', 'b'}) {
      Text name(length, 'X');
      if (length > 2) name[length / 2] = middle;
      if (length > 2 || middle == 'a') names.push_back(name);
    }
  UserTally t;
  startTally(t);
  for (int round = 0; round < 2; ++round)
    for (const Text& name : names) tallyRecord(t, name, 1);
  ASSERT_EQ(t.slotCount(), names.size());
  for (size_t slot = 0; slot < names.size(); ++slot) {
    EXPECT_EQ(t.names[slot], names[slot]) << slot;
    EXPECT_EQ(t.fileCounts[slot], 2) << slot;
  }
}

// The grand total stays exact beyond the 32-bit range.
TEST(UserTallyTest, TotalBeyond32Bits) {
  UserTally t;
  startTally(t);
  for (int i = 0; i < 300; ++i) tallyRecord(t, "U" + std::to_string(i), 16000000);
  finishTally(t);
  EXPECT_EQ(t.totalBytes, 4800000000LL);
}

// The pass's total is the counts added one at a time, whatever mix of whole, fractional,
// negative and large counts comes in runs of any length, and fails where they pass 2^63.
TEST(UserTallyTest, TotalIsTheCountsAddedOneByOne) {
  std::mt19937 random(20270102);
  const float odd[] = {2.5f, -3.5f, 0.5f, 1.75f, -0.0f, 1099511627776.0f, 1e18f, -1e12f};
  for (int round = 0; round < 400; ++round) {
    UserTally t;
    const size_t n = random() % 1200;
    for (size_t i = 0; i < n; ++i)
      t.byteCounts.push_back(random() % 50 == 0 ? odd[random() % 8]
                                                : static_cast<float>(random() % 20000000));
    std::int64_t want = 0;
    for (float bytes : t.byteCounts) want = addRounded(want, bytes);
    finishTally(t);
    ASSERT_EQ(t.totalBytes, want) << round;
  }
  // Near the limit: ten counts of 10^18 pass it; nine, then counts of 2^39, reach it at the
  // 406,312th; a step past it fails even when the next count comes back below.
  const float tenE18 = 1e18f, step = 549755813888.0f;
  const std::int64_t nine = 9 * static_cast<std::int64_t>(tenE18);
  auto nearTheLimit = [&](size_t steps, std::vector<float> after) {
    UserTally t;
    t.byteCounts.assign(9, tenE18);
    t.byteCounts.resize(9 + steps, step);
    t.byteCounts.insert(t.byteCounts.end(), after.begin(), after.end());
    return t;
  };
  UserTally fits = nearTheLimit(406311, {});
  finishTally(fits);
  EXPECT_EQ(fits.totalBytes, nine + 406311 * static_cast<std::int64_t>(step));
  for (UserTally past :
       {nearTheLimit(406312, {}), nearTheLimit(406311, {step, -step}), nearTheLimit(0, {tenE18})})
    EXPECT_THROW(finishTally(past), RunError);
}

TEST(UserTallyTest, AddRoundedHalvesToEven) {
  EXPECT_EQ(addRounded(0, 2.5f), 2);
  EXPECT_EQ(addRounded(1, 2.5f), 4);  // 3.5
  EXPECT_EQ(addRounded(0, -2.5f), -2);
  EXPECT_EQ(addRounded(10, 0.25f), 10);
  EXPECT_EQ(addRounded(10, 0.75f), 11);
  EXPECT_EQ(addRounded(10, -0.75f), 9);
  EXPECT_EQ(addRounded(2147483647, 1.0f), 2147483648LL);
  EXPECT_THROW(addRounded(0, 1e30f), RunError);
  EXPECT_THROW(addRounded(9223372036854775807LL, 1.0f), RunError);
}

TEST(UserTallyTest, ClearFreesEverySlot) {
  UserTally t;
  startTally(t);
  tallyRecord(t, "A", 5);
  t.firstDate = "01-01-1992";
  clearTally(t);
  EXPECT_EQ(t.slotCount(), 0u);
  EXPECT_TRUE(t.fileCounts.empty());
  EXPECT_TRUE(t.byteCounts.empty());
  EXPECT_EQ(t.firstDate, "01-01-1992");  // the run-wide dates are not the table's to clear
  startTally(t);
  tallyRecord(t, "A", 7);  // a new pass counts from zero
  EXPECT_EQ(t.fileCounts[0], 1);
  EXPECT_EQ(t.byteCounts[0], 7);
}

// The slot of name, or a new one as the tally takes it; added says which.
std::size_t findOrAdd(UserIndex& index, const NameColumn& names, const Text& name, bool& added) {
  std::size_t slot = 0;
  const UserKey key = userKey(name);
  added = !findSlot(index, names, name, key, slot);
  return added ? addSlot(index, names, name, key, slot) : slot;
}

// The flat index gives every name the slot a map from names to first slots gives: names that
// share their first eight bytes, differ past them or only in length, the empty name, and a
// table grown many times, never fuller than three quarters and past 2^18 entries grown by
// doubling. A cleared index keeps its capacity and forgets every name.
TEST(UserTallyTest, IndexGivesTheSlotsOfAMap) {
  std::mt19937 random(19920704);
  UserIndex index;
  NameColumn names;
  std::unordered_map<Text, std::size_t> reference;
  std::vector<std::size_t> capacities{4096};
  for (int n = 0; n < 600000; ++n) {
    const size_t length = random() % 4 == 0 ? 0 : random() % 20;
    Text name = std::string(length, 'A');
    for (size_t i = 0; i < length; ++i)
      if (random() % 3 == 0) name[i] = static_cast<char>('A' + random() % 3);
    if (random() % 2) name = "SAME PREFIX " + std::to_string(random() % 400000);
    bool added = false;
    const std::size_t slot = findOrAdd(index, names, name, added);
    auto [at, isNew] = reference.try_emplace(name, names.size());
    ASSERT_EQ(added, isNew) << name;
    ASSERT_EQ(slot, at->second) << name;
    if (!added) continue;
    names.push_back(name);
    // At most three quarters in use: past that it grows four times up to 2^18 entries, then
    // doubles, so that it is never emptier than 3/16, and past 2^18 than 3/8.
    const std::size_t entries = index.entries.size();
    ASSERT_LE(names.size() * 4, entries * 3) << names.size();
    const std::size_t lowest = entries <= (std::size_t{1} << 18) ? 16 : 8;
    ASSERT_TRUE(entries == 4096 || names.size() * lowest > entries * 3) << names.size();
    if (capacities.back() != entries) capacities.push_back(entries);
  }
  EXPECT_EQ(capacities, (std::vector<std::size_t>{4096, 16384, 65536, 262144, 524288}));
  const std::size_t capacity = index.entries.size();
  clearIndex(index);
  EXPECT_EQ(index.entries.size(), capacity);
  NameColumn none;
  bool added = false;
  EXPECT_EQ(findOrAdd(index, none, Text(names[0]), added), 0u);
  EXPECT_TRUE(added);
}

// A name in the read buffer gets the key of the same name alone, whatever bytes follow it and
// whatever its length: every length to past three words, from every place of a word.
TEST(UserTallyTest, ABufferedNameHasTheKeyOfTheNameAlone) {
  std::mt19937 random(19920705);
  for (int round = 0; round < 2000; ++round) {
    const size_t length = random() % 30, at = random() % 8;
    std::vector<char> buffer(at + length + 8);
    for (char& c : buffer) c = static_cast<char>(random());
    const std::string_view inBuffer(buffer.data() + at, length);
    const Text alone(inBuffer);
    const UserKey want = userKey(alone), got = userKeyOfBufferedName(inBuffer);
    ASSERT_EQ(got.head, want.head) << length;
    ASSERT_EQ(got.tail, want.tail) << length;
    ASSERT_EQ(got.hash, want.hash) << length;
  }
}

}  // namespace
}  // namespace quill
