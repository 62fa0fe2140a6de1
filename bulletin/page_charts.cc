/*
 * Draws the web page's charts as strings of SVG, gathering each text alternative in the same loop
 * as the bars. callerChart walks the ranked slots through rowBound and listingOf just as
 * writePassOutputs does, so a chart shows the same callers as the text. For the period, periodBars
 * first sums the days into bars and activityChart then draws them.
 */
#include "bulletin/page_charts.h"

#include <algorithm>
#include <cstdio>

#include "bulletin/html_text.h"
#include "bulletin/pass_outputs.h"
#include "textio/number_text.h"

namespace quill {

namespace {

constexpr size_t kMostBars = 60;
constexpr int kWidth = 640;

// SVG wants a dot as the decimal mark and snprintf takes the mark from the C locale, so the run
// must keep that locale's numbers.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// What one bar of the period chart spans.
std::string spanWord(const std::vector<PeriodBar>& bars) {
  return bars.empty() ? "day" : bars[0].span;
}

}  // namespace

std::string callerChart(const BulletinSettings& s, const UserTally& tally, PassKind pass) {
  const bool byFiles = s.listByWord == "Files";
  const float bound = rowBound(tally, s);
  std::vector<size_t> listed;
  // listingOf moves ranks on, so the slots must be asked for in order, once each, from 0.
  size_t ranks = 0;
  for (size_t slot = 0; slot < tally.slotCount(); ++slot) {
    const Listing listing = listingOf(s, tally, pass, slot, bound, ranks);
    if (listing == Listing::BelowTheTop) break;
    if (listing == Listing::Listed) listed.push_back(slot);
  }
  // A negative count is drawn and printed as 0, since an SVG width must not be negative.
  auto key = [&](size_t slot) {
    return std::max(0.0f, byFiles ? tally.fileCounts[slot] : tally.byteCounts[slot]);
  };
  float most = 0;
  for (size_t slot : listed) most = std::max(most, key(slot));
  const std::string what = std::string(pass == PassKind::Uploads ? "Uploads" : "Downloads") +
                           " by " + (byFiles ? "files" : "bytes");
  std::string alternative = what + ":";
  std::string bars;
  const int row = 20, labelWidth = 200;
  for (size_t i = 0; i < listed.size(); ++i) {
    const size_t slot = listed[i];
    // The longest bar gets 640 - 200 - 110 = 330 units and a key of half the most 165; the 110
    // leave room for the number after the bar. With no key above 0 the test avoids a division by
    // zero.
    const double length = most > 0 ? (kWidth - labelWidth - 110) * key(slot) / most : 0;
    const int y = static_cast<int>(i) * row;
    bars += "<text x=\"0\" y=\"" + std::to_string(y + 14) + "\">" + htmlText(tally.names[slot]) +
            "</text><rect class=\"bar\" x=\"" + std::to_string(labelWidth) + "\" y=\"" +
            std::to_string(y + 3) + "\" width=\"" + number(length) + "\" height=\"14\"/>" +
            "<text x=\"" + number(labelWidth + length + 6) + "\" y=\"" + std::to_string(y + 14) +
            "\">" + workItemText(key(slot)) + "</text>";
    alternative += std::string(i ? "," : "") + " " + htmlText(tally.names[slot]) + " " +
                   workItemText(key(slot));
  }
  // One row at least: a viewBox of height 0 would not be drawn.
  const int height = std::max(1, static_cast<int>(listed.size())) * row;
  return "<svg class=\"chart\" role=\"img\" aria-label=\"" + alternative + "\" viewBox=\"0 0 " +
         std::to_string(kWidth) + " " + std::to_string(height) + "\">" + bars + "</svg>\n";
}

// Days are paired by index, not by date, so when both passes have days they must start on the same
// one; the shorter list counts as 0 past its end.
std::vector<PeriodBar> periodBars(const DayCounts& uploads, const DayCounts& downloads) {
  const size_t days = std::max(uploads.files.size(), downloads.files.size());
  const long first = uploads.files.empty() ? downloads.firstDay : uploads.firstDay;
  auto at = [](const DayCounts& counts, size_t i) {
    return i < counts.files.size() ? counts.files[i] : 0;
  };
  // The span of each day: its own, its week's, its month's or its year's.
  std::vector<PeriodBar> bars;
  // Each round rebuilds the bars with a longer span: 90 days give 90 bars by day, which is too
  // many, then 13 by week, which stay. Years are kept however many they are.
  for (int span = 0; span < 4; ++span) {
    bars.clear();
    Text last;
    for (size_t i = 0; i < days; ++i) {
      const CalendarDay d = civilFromDays(first + static_cast<long>(i));
      char label[16];
      if (span == 0 || span == 1)
        std::snprintf(label, sizeof label, "%04d-%02d-%02d", d.year, d.month, d.day);
      else if (span == 2)
        std::snprintf(label, sizeof label, "%04d-%02d", d.year, d.month);
      else
        std::snprintf(label, sizeof label, "%04d", d.year);
      // A week is seven days from the start of the period, not a calendar week. The other spans
      // open a bar when the label changes, which works because the days run in order. Day 0 opens
      // one in each case, so bars.back() exists below.
      const bool fresh = span == 1 ? i % 7 == 0 : label != last;
      static const char* const kSpans[] = {"day", "week", "month", "year"};
      if (fresh) bars.push_back({label, 0, 0, kSpans[span]});
      last = label;
      bars.back().uploads += at(uploads, i);
      bars.back().downloads += at(downloads, i);
    }
    if (bars.size() <= kMostBars) break;
  }
  return bars;
}

std::string activityChart(const std::vector<PeriodBar>& bars) {
  std::uint64_t most = 0;
  for (const PeriodBar& b : bars) most = std::max({most, b.uploads, b.downloads});
  const int height = 180, base = height - 20, top = 30;
  const double slot = bars.empty() ? kWidth : static_cast<double>(kWidth) / bars.size();
  std::string out, alternative = "Files of the period, uploads and downloads:";
  for (size_t i = 0; i < bars.size(); ++i) {
    const PeriodBar& b = bars[i];
    const double x = i * slot;
    // Both passes share one scale. Bars stand on y 160 and rise at most 130: with a most of 50, 25
    // files are 65 high and start at y 95, as y grows downward.
    const double up = most ? (base - top) * static_cast<double>(b.uploads) / most : 0;
    const double down = most ? (base - top) * static_cast<double>(b.downloads) / most : 0;
    out += "<rect class=\"up\" x=\"" + number(x + slot * 0.1) + "\" y=\"" + number(base - up) +
           "\" width=\"" + number(slot * 0.4) + "\" height=\"" + number(up) + "\"/>" +
           "<rect class=\"down\" x=\"" + number(x + slot * 0.5) + "\" y=\"" + number(base - down) +
           "\" width=\"" + number(slot * 0.4) + "\" height=\"" + number(down) + "\"/>";
    alternative += std::string(i ? "," : "") + " " + b.label + " " + std::to_string(b.uploads) +
                   " up " + std::to_string(b.downloads) + " down";
  }
  out +=
      "<rect class=\"up\" x=\"0\" y=\"4\" width=\"10\" height=\"10\"/><text x=\"14\" "
      "y=\"13\">uploads</text><rect class=\"down\" x=\"90\" y=\"4\" width=\"10\" "
      "height=\"10\"/><text x=\"104\" y=\"13\">downloads, files by " +
      spanWord(bars) + "</text>";
  // front() and back() need at least one bar.
  if (!bars.empty())
    out += "<text x=\"0\" y=\"" + std::to_string(height - 4) + "\">" + bars.front().label +
           "</text><text x=\"" + std::to_string(kWidth) + "\" y=\"" + std::to_string(height - 4) +
           "\" text-anchor=\"end\">" + bars.back().label + "</text>";
  return "<svg class=\"chart\" role=\"img\" aria-label=\"" + alternative + "\" viewBox=\"0 0 " +
         std::to_string(kWidth) + " " + std::to_string(height) + "\">" + out + "</svg>\n";
}

}  // namespace quill
