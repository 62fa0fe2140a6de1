/*
 * Turns the words of --from, --to and --period into calendar days, and a day into text. Relative
 * dates go through daysBefore, which converts to a day number and back, so month ends and leap
 * days need no handling of their own here. The parsing functions are given today by the caller and
 * do not read the clock.
 */
#include "driver/date_options.h"

#include <cstdio>
#include <ctime>

namespace quill {

namespace {

constexpr long kMostDaysBack = 100000;

CalendarDay daysBefore(const CalendarDay& day, long n) {
  return civilFromDays(daysFromCivil(day) - n);
}

}  // namespace

CalendarDay localToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string dateText(const CalendarDay& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", day.month, day.day, day.year);
  return text;
}

bool parseDateOption(const std::string& text, const CalendarDay& today, CalendarDay& day,
                     std::string& reason) {
  if (text == "today") {
    day = today;
    return true;
  }
  if (text == "yesterday") {
    day = daysBefore(today, 1);
    return true;
  }
  if (text.size() > 1 && text[0] == '-') {
    long n = 0;
    for (size_t i = 1; i < text.size(); ++i) {
      // The limit is tested at each digit, so n cannot overflow however long the text is; -0 gives
      // today.
      if (text[i] < '0' || text[i] > '9' || (n = n * 10 + (text[i] - '0')) > kMostDaysBack) {
        reason = "give -N with N from 0 to 100000";
        return false;
      }
    }
    day = daysBefore(today, n);
    return true;
  }
  if (readDay(text, "MM-DD-YYYY", day) || readDay(text, "YYYY-MM-DD", day)) {
    if (realDay(day)) return true;
    reason = "there is no such day";
    return false;
  }
  reason = "give MM-DD-YYYY, YYYY-MM-DD, today, yesterday or -N";
  return false;
}

bool periodDays(const std::string& name, const CalendarDay& today, CalendarDay& first,
                CalendarDay& last) {
  last = today;
  if (name == "week") {
    // Six days back, since today counts too: on 03-10 the week runs from 03-04 to 03-10.
    first = daysBefore(today, 6);
  } else if (name == "month") {
    first = {today.year, today.month, 1};
  } else if (name == "last-month") {
    // The day before the first of this month ends the month before: from 01-20-2024 it is
    // 12-31-2023, and first then becomes 12-01-2023.
    last = daysBefore({today.year, today.month, 1}, 1);
    first = {last.year, last.month, 1};
  } else if (name == "year") {
    first = {today.year, 1, 1};
  } else if (name == "last-year") {
    first = {today.year - 1, 1, 1};
    last = {today.year - 1, 12, 31};
  } else {
    return false;
  }
  return true;
}

}  // namespace quill
