#include "driver/run_parameters.h"

#include "textio/field_reader.h"

namespace quill {

Text dateKey(const Text& dateText) {
  return joinText(joinText(rightText(dateText, 4), leftText(dateText, 2)), midText(dateText, 4, 2));
}

void readRunParameters(FileTable& files, RunParameters& p) {
  closeFile(files, 1);
  openFile(files, "QUILL.DEF", 1, FileMode::Read);
  p.bbsName = readTextField(files, 1);
  p.bulletinName = readTextField(files, 1);
  p.uploadLogPath = readTextField(files, 1);
  p.downloadLogPath = readTextField(files, 1);
  p.topCount = readNumberField(files, 1);
  p.listByLetter = readTextField(files, 1);
  p.sysopFlag = readTextField(files, 1);
  p.startDate = readTextField(files, 1);
  p.endDate = readTextField(files, 1);
  closeFile(files, 1);

  if (!p.listByLetter.empty() && p.listByLetter[0] == 'f') p.listByLetter = "F";
  p.listByWord = p.listByLetter == "B" ? "Bytes" : "Files";
  p.startKey = dateKey(p.startDate);
  p.endKey = dateKey(p.endDate);
}

}  // namespace quill
