// The dates of --from, --to and --period, worked out from a given today.

#include "driver/date_options.h"

#include <gtest/gtest.h>

#include "tally/day_counts.h"

namespace quill {
namespace {

std::string dateOf(const std::string& text, const CalendarDay& today) {
  CalendarDay day;
  std::string reason;
  if (!parseDateOption(text, today, day, reason)) return "refused: " + reason;
  return dateText(day);
}

TEST(DateOptionsTest, DatesOfFromAndTo) {
  const CalendarDay today{2026, 3, 1};
  const struct {
    const char* text;
    std::string date;
  } cases[] = {
      {"today", "03-01-2026"},
      {"yesterday", "02-28-2026"},
      {"-0", "03-01-2026"},
      {"-1", "02-28-2026"},
      {"-366", "02-28-2025"},
      {"-100000", "05-16-1752"},
      {"02-29-2028", "02-29-2028"},
      {"2028-02-29", "02-29-2028"},
      {"12-31-1999", "12-31-1999"},
      {"02-30-2026", "refused: there is no such day"},
      {"02-29-2026", "refused: there is no such day"},
      {"13-01-2026", "refused: there is no such day"},
      {"00-10-2026", "refused: there is no such day"},
      {"-100001", "refused: give -N with N from 0 to 100000"},
      {"-1x", "refused: give -N with N from 0 to 100000"},
      {"1-5-2026", "refused: give MM-DD-YYYY, YYYY-MM-DD, today, yesterday or -N"},
      {"2026/01/05", "refused: give MM-DD-YYYY, YYYY-MM-DD, today, yesterday or -N"},
      {"", "refused: give MM-DD-YYYY, YYYY-MM-DD, today, yesterday or -N"},
      {"Today", "refused: give MM-DD-YYYY, YYYY-MM-DD, today, yesterday or -N"},
      {"01-05-20261", "refused: give MM-DD-YYYY, YYYY-MM-DD, today, yesterday or -N"},
      {"2026-01-051", "refused: give MM-DD-YYYY, YYYY-MM-DD, today, yesterday or -N"},
      {"01-05-202", "refused: give MM-DD-YYYY, YYYY-MM-DD, today, yesterday or -N"},
  };
  for (const auto& c : cases) EXPECT_EQ(dateOf(c.text, today), c.date) << c.text;
}

// A log's date counts by day only in its exact form, and only as a day the calendar has.
TEST(DateOptionsTest, ALogDateIsADayOnlyInItsExactForm) {
  const struct {
    const char* date;
    long day;  // days since 1970-01-01, or -1 for none
  } cases[] = {
      {"07-04-1992", 8220}, {"01-01-1970", 0},  {"07-04-1992 ", -1}, {"07-04-199", -1},
      {"1992-07-04", -1},   {"07/04/1992", -1}, {"02-30-1992", -1},  {"0a-04-1992", -1},
  };
  for (const auto& c : cases) {
    long day = -1;
    EXPECT_EQ(dayNumber(c.date, day) ? day : -1, c.day) << c.date;
  }
}

// The calendar's rules, from a table kept apart from the code: each month's last day is taken
// and the day after refused, in common and leap years and at the century years the 100- and
// 400-year rules decide, in both date forms.
TEST(DateOptionsTest, EveryMonthsLastDayAndTheDayAfter) {
  const int common[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const struct {
    int year;
    bool leap;
  } years[] = {{1999, false}, {2024, true},  {1900, false},
               {2000, true},  {2100, false}, {2400, true}};
  const CalendarDay today{2026, 12, 21};
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  for (const auto& y : years)
    for (int month = 1; month <= 12; ++month) {
      const int last = month == 2 && y.leap ? 29 : common[month - 1];
      for (int day : {last, last + 1}) {
        const std::string mdy = two(month) + "-" + two(day) + "-" + std::to_string(y.year);
        const std::string ymd = std::to_string(y.year) + "-" + two(month) + "-" + two(day);
        const std::string want = day == last ? mdy : "refused: there is no such day";
        EXPECT_EQ(dateOf(mdy, today), want) << mdy;
        EXPECT_EQ(dateOf(ymd, today), want) << ymd;
      }
    }
}

TEST(DateOptionsTest, Periods) {
  const struct {
    CalendarDay today;
    const char* name;
    std::string first, last;
  } cases[] = {
      {{2027, 1, 15}, "last-month", "12-01-2026", "12-31-2026"},  // in January
      {{2028, 3, 31}, "last-month", "02-01-2028", "02-29-2028"},  // a leap February
      {{2026, 3, 10}, "last-month", "02-01-2026", "02-28-2026"},
      {{2027, 1, 3}, "week", "12-28-2026", "01-03-2027"},
      {{2026, 12, 21}, "month", "12-01-2026", "12-21-2026"},
      {{2026, 12, 21}, "year", "01-01-2026", "12-21-2026"},
      {{2027, 1, 1}, "last-year", "01-01-2026", "12-31-2026"},
  };
  for (const auto& c : cases) {
    CalendarDay first, last;
    ASSERT_TRUE(periodDays(c.name, c.today, first, last)) << c.name;
    EXPECT_EQ(dateText(first), c.first) << c.name << " " << dateText(c.today);
    EXPECT_EQ(dateText(last), c.last) << c.name << " " << dateText(c.today);
  }
  CalendarDay first, last;
  EXPECT_FALSE(periodDays("fortnight", {2026, 1, 1}, first, last));
}

}  // namespace
}  // namespace quill
