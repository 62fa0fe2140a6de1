#include "tally/log_scan.h"

#include "tally/progress_display.h"
#include "tally/ranking.h"
#include "tally/transfer_record.h"
#include "textio/field_reader.h"
#include "textio/file_handles.h"
#include "textio/record_cutter.h"
#include "textio/run_error.h"

namespace quill {

namespace {

// A log that is a pipe whose writer is slow: the screen shows what is counted so far.
void showWhileLogWaits(void* console, int fd) {
  showWhileWaiting(*static_cast<Console*>(console), fd);
}

// The field reader's record, for one the cutter refuses: read into the same texts every time,
// so they keep their storage.
void readRecord(FileTable& files, TransferRecord& r) {
  readTextField(files, kInputHandle, r.fileName);
  r.fileSize = readNumberField(files, kInputHandle);
  readTextField(files, kInputHandle, r.userName);
  readTextField(files, kInputHandle, r.dateText);
  readTextField(files, kInputHandle, r.fifthField);
}

void noteOddDate(LogScanReport& report, std::string_view dateText) {
  if (isCalendarDate(dateText)) return;
  if (report.oddDates++ == 0) report.firstOddDateRecord = report.records;
}

// The record loop: every record of the log, and for those in range the display and the tally.
// A record of the common shape is taken as views of the read buffer; any other is read field
// by field. Only the cutter's refusal comes before the buffer moves, so the display copies the
// latest record out of it there.
void scanRecords(FileTable& files, Console& console, ProgressDisplay& display,
                 const DateRange& range, UserTally& tally, LogScanReport& report) {
  TransferRecord exact;
  RecordView record;
  Text key;
  const bool visible = consoleVisible(console);
  ReadBuffer& in = readBuffer(files, kInputHandle);
  for (;;) {
    if (!cutRecord(in, record)) {
      keepProgressCopy(display);
      if (atEnd(files, kInputHandle)) return;
      report.currentRecord = report.records + 1;
      readRecord(files, exact);
      record = viewOf(exact);
    }
    report.currentRecord = report.records + 1;
    ++report.records;
    noteOddDate(report, record.dateText);
    if (!dateInRange(record.dateText, range, key)) continue;
    const float ordinal = tally.recordCount + 1.0f;
    noteRecordDate(tally, record.dateText);
    tallyRecord(tally, record.userName, record.fileSize);
    if (visible) showProgressLater(display, console, ordinal, record);
  }
}

}  // namespace

void scanLog(FileTable& files, Console& console, PassKind pass, const Text& logPath,
             const DateRange& range, const Text& listByLetter, UserTally& tally,
             LogScanReport& report) {
  setColour(console, 7, 0);
  closeFile(files, kInputHandle);
  showNow(console);  // opening a log that is a pipe waits for its writer: show the screen first
  openFile(files, logPath, kInputHandle, FileMode::Read);
  const std::string hostPath = openHandle(files, kInputHandle).path;
  startTally(tally);

  setColour(console, 14, 0);
  bool uploads = pass == PassKind::Uploads;
  placeCursor(console, 9, uploads ? 1 : 40);
  putText(console, uploads ? "UPLOADS - " : "DOWNLOADS - ");
  endLine(console);

  ProgressDisplay display;
  display.column = uploads ? 4 : 43;
  startProgress(display, console);
  setInputWait(files, kInputHandle, {showWhileLogWaits, &console});
  try {
    try {
      scanRecords(files, console, display, range, tally, report);
    } catch (RunError&) {
      endProgress(display, console);  // the help screen starts where the display ends
      report.notes = readNotes(files, kInputHandle);
      throw;
    }
    endProgress(display, console);
    checkUnchanged(files, kInputHandle);
    report.notes = readNotes(files, kInputHandle);
    closeFile(files, kInputHandle);
    try {
      finishTally(tally);
    } catch (RunError& error) {
      error.detail = "the byte total of the pass is beyond the 64-bit range";
      throw;
    }
  } catch (RunError& error) {
    noteErrorFile(error, logPath, hostPath);
    error.record = static_cast<long long>(report.currentRecord);
    throw;
  }
  rankUsers(tally, listByLetter);
}

}  // namespace quill
