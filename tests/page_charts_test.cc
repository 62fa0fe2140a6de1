// The page's period chart: spans of a day, a week, a month or a year, the shortest that keeps
// the chart to 60 bars, with every file of both passes in a bar.

#include "bulletin/page_charts.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

DayCounts counts(const Text& startKey, const Text& endKey, std::uint64_t perDay) {
  DayCounts c;
  startDayCounts(c, startKey, endKey);
  for (auto& day : c.files) day = perDay;
  return c;
}

TEST(PageChartsTest, PeriodSpans) {
  const struct {
    Text start, end;
    size_t bars;
    const char* span;
    Text first, last;
  } cases[] = {
      {"19920101", "19920229", 60, "day", "1992-01-01", "1992-02-29"},
      {"19920101", "19920301", 9, "week", "1992-01-01", "1992-02-26"},
      {"19920101", "19931231", 24, "month", "1992-01", "1993-12"},
      {"19900101", "19991231", 10, "year", "1990", "1999"},
      {"19920115", "19961231", 60, "month", "1992-01", "1996-12"},
  };
  for (const auto& c : cases) {
    const DayCounts up = counts(c.start, c.end, 2), down = counts(c.start, c.end, 3);
    const std::vector<PeriodBar> bars = periodBars(up, down);
    ASSERT_EQ(bars.size(), c.bars) << c.start;
    EXPECT_STREQ(bars.front().span, c.span) << c.start;
    EXPECT_EQ(bars.front().label, c.first) << c.start;
    EXPECT_EQ(bars.back().label, c.last) << c.start;
    std::uint64_t upFiles = 0, downFiles = 0;
    for (const PeriodBar& b : bars) upFiles += b.uploads, downFiles += b.downloads;
    EXPECT_EQ(upFiles, 2 * up.files.size()) << c.start;
    EXPECT_EQ(downFiles, 3 * down.files.size()) << c.start;
  }
  // A range that is no span of days counts nothing by day: an empty chart.
  EXPECT_TRUE(periodBars(counts("1992-1-1", "19921231", 1), counts("x", "y", 1)).empty());
}

}  // namespace
}  // namespace quill
