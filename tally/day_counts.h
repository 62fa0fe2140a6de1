#pragma once
// The files of a pass by day of the date range, for the page's and the JSON export's charts:
// counted only when one of them is asked for.

#include <cstdint>
#include <string_view>
#include <vector>

#include "tally/calendar.h"
#include "textio/text_ops.h"

namespace quill {

struct DayCounts {
  long firstDay = 0;                 // the day number (daysFromCivil) of files[0]
  std::vector<std::uint64_t> files;  // per day of the range, when the range is real days
  std::uint64_t undated = 0;         // in-range records whose date is no day of the range
  // The latest date counted and the day it went to (-1: undated, -2: none yet): a log's dates
  // come in runs of the same day.
  char lastDate[10] = {};
  long lastIndex = -2;
};

// The longest range counted by day (about a century); a longer one counts every file undated.
inline constexpr long kMostCountedDays = 36525;

// Empties the counts for a pass over the range of two date keys (YYYYMMDD).
void startDayCounts(DayCounts& counts, const Text& startKey, const Text& endKey);
// The day number of an MM-DD-YYYY date, false for any other text or no such day.
bool dayNumber(std::string_view dateText, long& day);
// Counts one in-range record by its date.
void countDay(DayCounts& counts, std::string_view dateText);
// The day of an index of files, as YYYY-MM-DD.
Text isoDate(const DayCounts& counts, size_t index);

}  // namespace quill
