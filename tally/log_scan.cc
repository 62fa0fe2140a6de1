#include "tally/log_scan.h"

#include "tally/progress_display.h"
#include "tally/ranking.h"
#include "tally/transfer_record.h"
#include "textio/field_reader.h"
#include "textio/run_error.h"

namespace quill {

namespace {

// Reads into the same record every time, so its texts keep their storage.
void readRecord(FileTable& files, TransferRecord& r) {
  readTextField(files, 1, r.fileName);
  r.fileSize = readNumberField(files, 1);
  readTextField(files, 1, r.userName);
  readTextField(files, 1, r.dateText);
  readTextField(files, 1, r.fifthField);
}

// The record loop: every record of the log, and for those in range the display and the tally.
// Records are read into two buffers in turn, so the one the display may still need stays.
void scanRecords(RunState& run, ProgressDisplay& display, TransferRecord (&records)[2]) {
  Console& console = run.console;
  FileTable& files = run.files;
  UserTally& tally = run.tally;
  int current = 0;
  Text key;
  for (;;) {
    if (inputWouldWait(files, 1)) {  // a slow pipe: show what is counted so far
      catchUpProgress(display, console);
      showNow(console);
    }
    if (atEnd(files, 1)) return;
    TransferRecord& record = records[current];
    readRecord(files, record);
    dateKey(record.dateText, key);
    if (compareText(key, run.parameters.startKey) == Order::Less ||
        compareText(key, run.parameters.endKey) == Order::Greater)
      continue;
    if (!run.firstDateTaken) {
      tally.firstDate = record.dateText;
      run.firstDateTaken = true;
    }
    if (consoleVisible(console))
      showProgressLater(display, console, tally.recordCount + 1.0f, record);
    tally.lastDate = record.dateText;
    tallyRecord(tally, record.userName, record.fileSize);
    current ^= 1;
  }
}

}  // namespace

void scanLog(RunState& run) {
  Console& console = run.console;
  FileTable& files = run.files;
  setColour(console, 7, 0);
  closeFile(files, 1);
  showNow(console);  // opening a log that is a pipe waits for its writer: show the screen first
  openFile(files, run.logPath, 1, FileMode::Read);
  startTally(run.tally);

  setColour(console, 14, 0);
  bool uploads = run.passKind == PassKind::Uploads;
  placeCursor(console, 9, uploads ? 1 : 40);
  putText(console, uploads ? "UPLOADS - " : "DOWNLOADS - ");
  endLine(console);

  ProgressDisplay display;
  display.column = uploads ? 4 : 43;
  TransferRecord records[2];
  try {
    scanRecords(run, display, records);
  } catch (const RunError&) {
    catchUpProgress(display, console);  // the help screen starts where the display ends
    throw;
  }
  catchUpProgress(display, console);

  closeFile(files, 1);
  finishTally(run.tally);
  rankUsers(run.tally, run.parameters.listByLetter);
}

}  // namespace quill
