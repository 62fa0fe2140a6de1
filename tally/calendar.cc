/*
 * Turns date text into a calendar day, and that day into a running number and back. readDay checks
 * the form alone, so realDay must accept its result before daysFromCivil gets it.
 */
#include "tally/calendar.h"

namespace quill {

namespace {

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table unchecked, so realDay tests 1 to 12 first.
  return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool readDay(std::string_view text, const char* form, CalendarDay& day) {
  int year = 0, month = 0, dayOfMonth = 0;
  size_t i = 0;
  for (; form[i]; ++i) {
    if (i >= text.size()) return false;
    const char f = form[i], c = text[i];
    if (f == '-') {
      if (c != '-') return false;
      continue;
    }
    if (c < '0' || c > '9') return false;
    int& field = f == 'Y' ? year : f == 'M' ? month : dayOfMonth;
    field = field * 10 + (c - '0');
  }
  // Text left over after the form is refused too.
  if (i != text.size()) return false;
  day = {year, month, dayOfMonth};
  return true;
}

bool realDay(const CalendarDay& d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= daysInMonth(d.year, d.month);
}

// Days since 1970-01-01 and back (the civil-calendar arithmetic of the proleptic Gregorian
// calendar, in eras of 400 years).
long daysFromCivil(const CalendarDay& d) {
  // Years are counted from March, so a leap day falls at the year's end; January and February
  // belong to the year before.
  const long y = d.month <= 2 ? d.year - 1 : d.year;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 gives era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

CalendarDay civilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes the leap days out before dividing: the era's last day, 146096, gives 145999 / 365 = 399,
  // not 400.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

}  // namespace quill
