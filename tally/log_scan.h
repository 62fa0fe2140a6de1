#pragma once
// One pass over a transfer log: filter by date, show, tally, then total and rank.

#include <cstdint>

#include "console/console.h"
#include "tally/date_range.h"
#include "tally/pass_kind.h"
#include "tally/user_tally.h"
#include "textio/file_table.h"

namespace quill {

// What a pass noticed about its log that is probably a mistake, for the warnings.
struct LogScanReport {
  std::uint64_t records = 0;             // every record read whole, in range or not
  std::uint64_t currentRecord = 0;       // the record being read or counted, from 1
  std::uint64_t oddDates = 0;            // records whose date is not MM-DD-YYYY
  std::uint64_t firstOddDateRecord = 0;  // the first of them, from 1
  ReadNotes notes;                       // line ends, byte-order mark, an early byte 26
};

// Opens the log at logPath as the input handle, the screen brought up to date first.
void openLog(FileTable& files, Console& console, const Text& logPath);
// Reads the log open as the input handle, shows its records on the console and counts its
// in-range records into tally, then totals and ranks it; fills report as it goes, so that a
// failed pass still has what it noticed. An error of the pass names the log and the record
// where it arose (an overflow of the total: the last record).
void scanLog(FileTable& files, Console& console, PassKind pass, const Text& logPath,
             const DateRange& range, const Text& listByLetter, UserTally& tally,
             LogScanReport& report);

}  // namespace quill
