#include "tally/log_scan.h"

#include "tally/ranking.h"
#include "tally/transfer_record.h"
#include "textio/field_reader.h"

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

// The first count bytes of text, blank-padded: the fixed-width cells of the display. (The
// text joined with count blanks and cut to count, without the join's length limit.)
const Text& paddedCell(const Text& text, int count, Text& cell) {
  cell.assign(text, 0, static_cast<size_t>(count));
  cell.resize(static_cast<size_t>(count), ' ');
  return cell;
}

void showLabel(Console& console, int row, int column, const Text& label, int valueColour) {
  placeCursor(console, row, column);
  setColour(console, 15, 0);
  putText(console, label);
  setColour(console, valueColour, 0);
}

// Rows 10 to 14: each value written over the previous record's.
void showProgress(Console& console, int column, float ordinal, const TransferRecord& r) {
  static const Text kRecord = "RECORD: ", kName = " NAME : ", kFile = " FILE : ",
                    kBytes = "BYTES : ", kDate = " DATE : ";
  static Text cell;
  showLabel(console, 10, column, kRecord, 14);
  putNumber(console, ordinal);
  showLabel(console, 11, column, kName, 13);
  putText(console, paddedCell(r.userName, 20, cell));
  endLine(console);
  showLabel(console, 12, column, kFile, 12);
  putText(console, paddedCell(r.fileName, 12, cell));
  endLine(console);
  showLabel(console, 13, column, kBytes, 11);
  putNumber(console, r.fileSize);
  endLine(console);
  showLabel(console, 14, column, kDate, 10);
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

  TransferRecord record;
  Text key;
  for (;;) {
    if (inputWouldWait(files, 1)) showNow(console);  // a slow pipe: show what is counted so far
    if (atEnd(files, 1)) break;
    readRecord(files, record);
    dateKey(record.dateText, key);
    if (compareText(key, run.parameters.startKey) == Order::Less ||
        compareText(key, run.parameters.endKey) == Order::Greater)
      continue;
    if (!run.firstDateTaken) {
      tally.firstDate = record.dateText;
      run.firstDateTaken = true;
    }
    if (consoleVisible(console)) showProgress(console, progressColumn, tally.recordCount + 1.0f, record);
    tally.lastDate = record.dateText;
    tallyRecord(tally, record.userName, record.fileSize);
  }

  closeFile(files, 1);
  finishTally(tally);
  rankUsers(tally, run.parameters.listByLetter);
}

}  // namespace quill
