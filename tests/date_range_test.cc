#include "tally/date_range.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

namespace quill {
namespace {

TEST(DateRangeTest, KeysAndRange) {
  EXPECT_EQ(dateKey("07-04-1992"), "19920704");
  EXPECT_EQ(dateKey("12-31-1992"), "19921231");
  EXPECT_EQ(dateKey("1-5-92"), "5-921--9");  // by position, whatever the text holds
  EXPECT_EQ(dateKey(""), "");
  DateRange range{"19920101", "19921231"};
  EXPECT_TRUE(inDateRange("19920101", range));
  EXPECT_TRUE(inDateRange("19921231", range));
  EXPECT_FALSE(inDateRange("19911231", range));
  EXPECT_FALSE(inDateRange("19930101", range));
}

// The per-record key cuts bytes by position for speed; the text operations are its reference.
TEST(DateRangeTest, KeyAgreesWithTheTextOperations) {
  std::mt19937 random(704);
  const char alphabet[] = "0123456789-/ ";
  for (int round = 0; round < 50000; ++round) {
    Text date(random() % 14, ' ');
    for (char& c : date) c = alphabet[random() % 13];
    ASSERT_EQ(dateKey(date), dateKeyPlain(date)) << "'" << date << "'";
    Text reused = "left over from the last record";
    dateKey(date, reused);
    ASSERT_EQ(reused, dateKeyPlain(date)) << "'" << date << "'";
  }
}

// The per-record range test compares numbers where it can; the key's text, cut by the text
// operations, is its reference: on dates of every length and ranges of keys of every length.
TEST(DateRangeTest, RangeTestAgreesWithTheKeysText) {
  std::mt19937 random(1231);
  const char alphabet[] = "0123456789-/ \xff";
  auto randomText = [&](size_t most) {
    Text t(random() % most, ' ');
    for (char& c : t) c = alphabet[random() % 14];
    return t;
  };
  for (int round = 0; round < 2000; ++round) {
    const bool usual = random() % 4 != 0;
    const Text start = usual ? dateKeyPlain(randomText(12) + "-01-1992") : randomText(10);
    const Text end = usual ? dateKeyPlain(randomText(12) + "-12-1992") : randomText(10);
    const DateRange range = makeDateRange(start, end);
    EXPECT_EQ(range.packed, start.size() == 8 && end.size() == 8);
    for (int n = 0; n < 50; ++n) {
      // Half of them the start date itself, the boundary the range must hold.
      const Text date =
          random() % 2 || start.size() != 8
              ? randomText(14)
              : start.substr(4, 2) + "-" + start.substr(6, 2) + "-" + start.substr(0, 4);
      Text key = "left over";
      ASSERT_EQ(dateInRange(date, range, key), inDateRange(dateKeyPlain(date), range))
          << "'" << date << "' in " << start << " to " << end;
    }
  }
}

TEST(DateRangeTest, CalendarDates) {
  for (const char* good : {"01-01-1992", "12-31-1999", "02-30-2000"})
    EXPECT_TRUE(isCalendarDate(good));
  for (const char* bad : {"1992-01-04", "1/4/92", "1-4-1992", "13-01-1992", "00-10-1992",
                          "01-32-1992", "01-00-1992", "01-01-92", "01-01-1992 ", "0a-01-1992", "",
                          "01-01-199x", "01-01-19:2", "01/01-1992", "01-01/1992", "1:-01-1992"})
    EXPECT_FALSE(isCalendarDate(bad)) << bad;
  // Against its plain twin, the rule byte by byte, on texts of the date's bytes and their
  // neighbours.
  std::mt19937 random(31);
  static const char kBytes[] = "0123456789-/:,. \xff\x06*";
  for (int round = 0; round < 300000; ++round) {
    std::string d = "01-01-1992";
    for (int n = static_cast<int>(random() % 3); n >= 0; --n)
      d[random() % 10] = kBytes[random() % (sizeof kBytes - 1)];
    if (round % 50 == 0) d.resize(random() % 12, '1');
    ASSERT_EQ(isCalendarDate(d), isCalendarDatePlain(d)) << d;
  }
}

// The scan reads each date once for both questions; the two tests asked apart are its twin: on
// dates near the calendar's form, in ranges of usual and unusual keys.
TEST(DateRangeTest, ReadingADateOnceAgreesWithBothTests) {
  std::mt19937 random(1204);
  static const char kBytes[] = "0123456789-/:,. \xff\x06*";
  const DateRange ranges[] = {makeDateRange("19900101", "19941231"),
                              makeDateRange("19921231", "19921231"),
                              makeDateRange("1992070", "19920704"), makeDateRange("", "\xff")};
  for (int round = 0; round < 300000; ++round) {
    std::string d = std::to_string(10 + random() % 4) + "-" + std::to_string(10 + random() % 23) +
                    "-" + std::to_string(1985 + random() % 12);
    d[0] = '0' + static_cast<char>(random() % 2);
    for (int n = static_cast<int>(random() % 3) - 1; n >= 0; --n)
      d[random() % 10] = kBytes[random() % (sizeof kBytes - 1)];
    if (round % 50 == 0) d.resize(random() % 12, '1');
    const DateRange& range = ranges[random() % std::size(ranges)];
    Text key = "left over", plainKey;
    const DateFacts facts = readDate(d, range, key);
    ASSERT_EQ(facts.inRange, dateInRange(d, range, plainKey)) << d << " in " << range.startKey;
    ASSERT_EQ(facts.calendar, isCalendarDatePlain(d)) << d;
  }
}

}  // namespace
}  // namespace quill
