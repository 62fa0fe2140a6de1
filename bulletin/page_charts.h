#pragma once
// The web page's charts, each an inline SVG with no script and a text alternative: the listed
// callers of a section as bars by its ranking key, and the period's files of both passes by
// day (or by week, month or year, so that a chart holds at most about 60 bars).

#include <string>
#include <vector>

#include "bulletin/bulletin_settings.h"
#include "tally/day_counts.h"
#include "tally/pass_kind.h"
#include "tally/user_tally.h"

namespace quill {

// What the page shows beside the colour bulletin's text.
struct PageCharts {
  size_t uploadsEnd = 0;  // where the uploads section ends in the colour bulletin's bytes
  std::string uploads;    // the chart below each section
  std::string downloads;
  std::string activity;  // the period's files by day, below both
};

// The chart of a section's listed callers, by the ranking key, from its ranked tally.
std::string callerChart(const BulletinSettings& settings, const UserTally& tally, PassKind pass);

// One bar of the period chart: a span of days and the files of each pass in it.
struct PeriodBar {
  Text label;  // the span's first day as YYYY-MM-DD, or its month YYYY-MM, or its year
  std::uint64_t uploads = 0, downloads = 0;
  const char* span = "day";  // day, week, month or year
};
// The files of both passes in spans of a day, a week, a month or a year: the shortest that
// gives at most 60 bars.
std::vector<PeriodBar> periodBars(const DayCounts& uploads, const DayCounts& downloads);
// The chart of those bars.
std::string activityChart(const std::vector<PeriodBar>& bars);

}  // namespace quill
