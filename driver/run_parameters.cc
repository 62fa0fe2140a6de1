#include "driver/run_parameters.h"

#include "textio/field_reader.h"
#include "textio/file_handles.h"
#include "textio/run_error.h"

namespace quill {

namespace {

void readValues(FileTable& files, RunParameters& p) {
  p.bbsName = readTextField(files, kInputHandle);
  p.bulletinName = readTextField(files, kInputHandle);
  p.uploadLogPath = readTextField(files, kInputHandle);
  p.downloadLogPath = readTextField(files, kInputHandle);
  p.topCount = readNumberField(files, kInputHandle);
  p.listByLetter = readTextField(files, kInputHandle);
  p.sysopFlag = readTextField(files, kInputHandle);
  p.startDate = readTextField(files, kInputHandle);
  p.endDate = readTextField(files, kInputHandle);
}

}  // namespace

ReadNotes readRunParameters(FileTable& files, RunParameters& p) {
  closeFile(files, kInputHandle);
  openFile(files, kParameterFileName, kInputHandle, FileMode::Read);
  readValues(files, p);
  ReadNotes notes = readNotes(files, kInputHandle);
  closeFile(files, kInputHandle);

  if (!p.listByLetter.empty() && p.listByLetter[0] == 'f') p.listByLetter = "F";
  p.listByWord = p.listByLetter == "B" ? "Bytes" : "Files";
  p.startKey = dateKey(p.startDate);
  p.endKey = dateKey(p.endDate);
  return notes;
}

DateRange dateRange(const RunParameters& p) { return {p.startKey, p.endKey}; }

BulletinSettings bulletinSettings(const RunParameters& p) {
  return {p.bbsName, p.bulletinName, p.topCount, p.listByWord, p.sysopFlag};
}

}  // namespace quill
