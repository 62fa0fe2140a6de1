#pragma once
// The bulletins as a web page: the colour bulletin as a caller's terminal shows it, in one
// self-contained HTML5 page (UTF-8, inline CSS, no script, nothing fetched).

#include <string>

#include "bulletin/page_charts.h"
#include "textio/file_table.h"
#include "textio/text_ops.h"

namespace quill {

// The page of a colour bulletin's bytes (both sections), titled with the board and the period,
// with the charts below the sections (none when charts.uploadsEnd is 0).
std::string webPage(const std::string& colourBulletin, const Text& bbsName, const Text& startDate,
                    const Text& endDate, const PageCharts& charts = {});
// Writes the page to a handle open for write.
void writeWebPage(FileTable& files, int handle, const std::string& colourBulletin,
                  const Text& bbsName, const Text& startDate, const Text& endDate,
                  const PageCharts& charts = {});

}  // namespace quill
