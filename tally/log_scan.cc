#include "tally/log_scan.h"

#include "tally/ranking.h"
#include "tally/transfer_record.h"
#include "textio/field_reader.h"

namespace quill {

namespace {

TransferRecord readRecord(FileTable& files) {
  TransferRecord r;
  r.fileName = readTextField(files, 1);
  r.fileSize = readNumberField(files, 1);
  r.userName = readTextField(files, 1);
  r.dateText = readTextField(files, 1);
  r.fifthField = readTextField(files, 1);
  return r;
}

// The first count bytes of text, blank-padded: the fixed-width cells of the display.
Text paddedCell(const Text& text, int count) {
  Text cell = leftText(text, count);
  cell.resize(static_cast<size_t>(count), ' ');
  return cell;
}

void showLabel(Console& console, int row, int column, const char* label, int valueColour) {
  placeCursor(console, row, column);
  setColour(console, 15, 0);
  putText(console, label);
  setColour(console, valueColour, 0);
}

// Rows 10 to 14: each value written over the previous record's.
void showProgress(Console& console, int column, float ordinal, const TransferRecord& r) {
  showLabel(console, 10, column, "RECORD: ", 14);
  putNumber(console, ordinal);
  showLabel(console, 11, column, " NAME : ", 13);
  putText(console, paddedCell(r.userName, 20));
  endLine(console);
  showLabel(console, 12, column, " FILE : ", 12);
  putText(console, paddedCell(r.fileName, 12));
  endLine(console);
  showLabel(console, 13, column, "BYTES : ", 11);
  putNumber(console, r.fileSize);
  endLine(console);
  showLabel(console, 14, column, " DATE : ", 10);
  putText(console, r.dateText);
  endLine(console);
}

}  // namespace

void scanLog(RunState& run) {
  Console& console = run.console;
  FileTable& files = run.files;
  UserTally& tally = run.tally;
  setColour(console, 7, 0);
  closeFile(files, 1);
  openFile(files, run.logPath, 1, FileMode::Read);
  startTally(tally);

  setColour(console, 14, 0);
  bool uploads = run.passKind == PassKind::Uploads;
  placeCursor(console, 9, uploads ? 1 : 40);
  putText(console, uploads ? "UPLOADS - " : "DOWNLOADS - ");
  endLine(console);
  const int progressColumn = uploads ? 4 : 43;

  for (;;) {
    if (inputWouldWait(files, 1)) showNow(console);  // a slow pipe: show what is counted so far
    if (atEnd(files, 1)) break;
    TransferRecord record = readRecord(files);
    Text key = dateKey(record.dateText);
    if (compareText(key, run.parameters.startKey) == Order::Less ||
        compareText(key, run.parameters.endKey) == Order::Greater)
      continue;
    if (!run.firstDateTaken) {
      tally.firstDate = record.dateText;
      run.firstDateTaken = true;
    }
    showProgress(console, progressColumn, tally.recordCount + 1.0f, record);
    tally.lastDate = record.dateText;
    tallyRecord(tally, record.userName, record.fileSize);
  }

  closeFile(files, 1);
  finishTally(tally);
  rankUsers(tally, run.parameters.listByLetter);
}

}  // namespace quill
