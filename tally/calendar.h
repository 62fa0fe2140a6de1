#pragma once
// Days of the proleptic Gregorian calendar, and their numbers.

#include <string_view>

namespace quill {

// A day of the proleptic Gregorian calendar.
struct CalendarDay {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
};

// A day written exactly in a form of digits and dashes, such as "MM-DD-YYYY", "YYYY-MM-DD" or
// "YYYYMMDD"; false for any other text. Whether the calendar has that day is realDay's.
bool readDay(std::string_view text, const char* form, CalendarDay& day);
// True for a day the calendar has, in the years 1 to 9999 (02-29 only in leap years).
bool realDay(const CalendarDay& day);
// Days since 1970-01-01 (negative before it).
long daysFromCivil(const CalendarDay& day);
// The day of such a number.
CalendarDay civilFromDays(long days);

}  // namespace quill
