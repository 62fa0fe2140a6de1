#pragma once
// What a pass makes of a log, by the scan (records cut and dated a batch at a time, the
// in-range ones listed and then counted and shown) or by its plain twin: every record read by
// the field reader alone, in log order, dated by the text operations' key and the calendar rule
// byte by byte, then counted and written to the screen at once. The trace holds the ranked
// tally, the day counts, the report, the error and the screen's cells: the differential test's
// and the field-reader fuzz target's common ground.

#include <string>

#include "console/console.h"
#include "tally/date_range.h"
#include "tally/day_counts.h"
#include "tally/log_scan.h"
#include "tally/progress_display.h"
#include "tally/ranking.h"
#include "tally/user_tally.h"
#include "tests/record_trace.h"
#include "textio/field_reader.h"
#include "textio/file_handles.h"
#include "textio/run_error.h"

namespace quill {

// The plain twin of scanLog for an uploads pass, over the log open as the input handle.
inline void scanLogPlain(FileTable& files, Console& console, const DateRange& range,
                         UserTally& tally, LogScanReport& report) {
  startTally(tally);
  Text fileName, userName, dateText, fifth;
  try {
    while (!atEnd(files, kInputHandle)) {
      report.currentRecord = report.records + 1;
      readTextField(files, kInputHandle, fileName);
      const float size = readNumberField(files, kInputHandle);
      readTextField(files, kInputHandle, userName);
      readTextField(files, kInputHandle, dateText);
      readTextField(files, kInputHandle, fifth);
      ++report.records;
      if (!isCalendarDatePlain(dateText) && report.oddDates++ == 0)
        report.firstOddDateRecord = report.records;
      if (!inDateRange(dateKeyPlain(dateText), range)) continue;
      if (!tally.firstDateTaken) tally.firstDate = dateText, tally.firstDateTaken = true;
      tally.lastDate = dateText;
      tallyRecord(tally, userName, size);
      if (tally.dayCounts) countDay(*tally.dayCounts, dateText);
      showProgress(console, 4, tally.recordCount, {fileName, size, userName, dateText, fifth});
    }
    report.notes = readNotes(files, kInputHandle);
    finishTally(tally);
  } catch (RunError& error) {
    report.notes = readNotes(files, kInputHandle);
    error.record = static_cast<long long>(report.currentRecord);
    throw;
  }
  rankUsers(tally, "F");
}

// The trace of an uploads pass over the log at path, counting the dates of range.
inline std::string scanTrace(const std::string& path, bool plain, const Text& startKey,
                             const Text& endKey) {
  FileTable files;
  files.lineWait = {};  // no writer appends to the file: its last line ends where it is
  Console console;
  clearScreen(console);
  UserTally tally;
  DayCounts days;
  startDayCounts(days, startKey, endKey);
  tally.dayCounts = &days;
  LogScanReport report;
  std::string trace;
  try {
    openFile(files, path, kInputHandle, FileMode::Read);
    if (plain)
      scanLogPlain(files, console, makeDateRange(startKey, endKey), tally, report);
    else
      scanLog(files, console, PassKind::Uploads, path, makeDateRange(startKey, endKey), "F", tally,
              report);
  } catch (const RunError& error) {
    trace += "error " + std::to_string(error.number) + " at record " +
             std::to_string(error.record) + "\n";
  }
  closeAllFiles(files);
  for (size_t slot = 0; slot < tally.slotCount(); ++slot)
    trace += Text(tally.names[slot]) + "|" + bitsOf(tally.fileCounts[slot]) + "|" +
             bitsOf(tally.byteCounts[slot]) + "\n";
  trace += "users " + bitsOf(tally.userCount) + " records " + bitsOf(tally.recordCount) +
           " files " + std::to_string(tally.fileTotal) + " bytes " +
           std::to_string(tally.totalBytes) + " dates " + tally.firstDate + "|" + tally.lastDate +
           "\n";
  for (size_t day = 0; day < days.files.size(); ++day)
    if (days.files[day]) trace += std::to_string(day) + ":" + std::to_string(days.files[day]) + " ";
  trace += "undated " + std::to_string(days.undated) + "\n";
  trace += "read " + std::to_string(report.records) + " odd " + std::to_string(report.oddDates) +
           " first odd " + std::to_string(report.firstOddDateRecord) + " mark " +
           std::to_string(report.notes.markOffset) + " " +
           std::to_string(report.notes.byteOrderMark) + "\n";
  for (const Cell& cell : console.screen.cells)
    trace += std::string{static_cast<char>(cell.character), static_cast<char>(cell.attribute)};
  trace += "\ncursor " + std::to_string(console.screen.row) + "," +
           std::to_string(console.screen.column);
  return trace;
}

}  // namespace quill
