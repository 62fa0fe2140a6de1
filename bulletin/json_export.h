#pragma once
// The run's results as one JSON document for other tools (--json): the board, the period, the
// ranking key, and for each pass its totals, every caller in ranked order as in its work file
// with what the bulletins did with them, and its files by day.

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_settings.h"
#include "tally/pass_kind.h"
#include "tally/user_tally.h"
#include "textio/text_ops.h"

namespace quill {

// A text as a JSON string: code page 437 decoded to Unicode, quotes and backslashes escaped.
std::string jsonText(std::string_view text);
// A count as the bulletins print it (seven significant digits), as a JSON number.
std::string jsonNumber(float value);

// One pass's section, from its ranked tally (and its day counts when it has them).
std::string jsonSection(const BulletinSettings& settings, const UserTally& tally, PassKind pass);
// The whole document around the sections, in pass order.
std::string jsonDocument(const Text& bbsName, const Text& startDate, const Text& endDate,
                         const Text& rankedBy, const std::vector<std::string>& sections);

}  // namespace quill
