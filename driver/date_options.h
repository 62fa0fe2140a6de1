#pragma once
// The dates of --from, --to and --period, turned into the MM-DD-YYYY texts of a parameter file.

#include <string>

#include "tally/calendar.h"

namespace quill {

// Today in the local time zone (TZ is honoured).
CalendarDay localToday();
// The day as MM-DD-YYYY.
std::string dateText(const CalendarDay& day);
// A DATE of --from or --to (MM-DD-YYYY, YYYY-MM-DD, today, yesterday, or -N for N days before
// today, N at most 100,000) as a day; false, with a reason, for anything else or an impossible
// date.
bool parseDateOption(const std::string& text, const CalendarDay& today, CalendarDay& day,
                     std::string& reason);
// The first and last day of a --period NAME (week, month, last-month, year, last-year); false
// for an unknown name.
bool periodDays(const std::string& name, const CalendarDay& today, CalendarDay& first,
                CalendarDay& last);

}  // namespace quill
