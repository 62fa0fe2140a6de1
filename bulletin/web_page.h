#pragma once
// The bulletins as a web page: the colour bulletin as a caller's terminal shows it, in one
// self-contained HTML5 page (UTF-8, inline CSS, no script, nothing fetched).

#include <string>

#include "textio/file_table.h"
#include "textio/text_ops.h"

namespace quill {

// The page of a colour bulletin's bytes (both sections), titled with the board and the period.
std::string webPage(const std::string& colourBulletin, const Text& bbsName, const Text& startDate,
                    const Text& endDate);
// Writes the page to a handle open for write.
void writeWebPage(FileTable& files, int handle, const std::string& colourBulletin,
                  const Text& bbsName, const Text& startDate, const Text& endDate);

}  // namespace quill
