/*
 * Counts a pass's records by day, in an array indexed by day number less firstDay. startDayCounts
 * sizes the array before countDay runs; where it leaves it empty, every record goes to undated.
 * countDay keeps the latest ten-byte date with its index, so a run of equal dates is parsed once.
 */
#include "tally/day_counts.h"

#include <cstdio>
#include <cstring>

namespace quill {

namespace {

bool keyDay(const Text& key, long& day) {
  CalendarDay d;
  if (!readDay(key, "YYYYMMDD", d) || !realDay(d)) return false;
  day = daysFromCivil(d);
  return true;
}

}  // namespace

void startDayCounts(DayCounts& counts, const Text& startKey, const Text& endKey) {
  counts = DayCounts{};
  long first = 0, last = 0;
  // Equal keys make a range of one day; a difference of 36524 is the largest counted, with 36525
  // entries.
  if (!keyDay(startKey, first) || !keyDay(endKey, last) || last < first ||
      last - first >= kMostCountedDays)
    return;
  counts.firstDay = first;
  counts.files.assign(static_cast<size_t>(last - first + 1), 0);
}

bool dayNumber(std::string_view date, long& day) {
  CalendarDay d;
  if (!readDay(date, "MM-DD-YYYY", d) || !realDay(d)) return false;
  day = daysFromCivil(d);
  return true;
}

void countDay(DayCounts& counts, std::string_view dateText) {
  long index = -1;
  if (counts.lastIndex != -2 && dateText.size() == sizeof counts.lastDate &&
      std::memcmp(dateText.data(), counts.lastDate, sizeof counts.lastDate) == 0) {
    index = counts.lastIndex;
  } else {
    long day = 0;
    if (dayNumber(dateText, day) && day >= counts.firstDay &&
        day - counts.firstDay < static_cast<long>(counts.files.size()))
      index = day - counts.firstDay;
    if (dateText.size() == sizeof counts.lastDate) {
      std::memcpy(counts.lastDate, dateText.data(), sizeof counts.lastDate);
      // An index of -1 is kept too, so a repeated undated date skips parsing as well.
      counts.lastIndex = index;
    }
  }
  // The conditional yields the chosen counter itself, not a copy.
  ++(index < 0 ? counts.undated : counts.files[static_cast<size_t>(index)]);
}

Text isoDate(const DayCounts& counts, size_t index) {
  const CalendarDay d = civilFromDays(counts.firstDay + static_cast<long>(index));
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

}  // namespace quill
