#include "driver/run_parameters.h"

#include "textio/field_reader.h"

namespace quill {

void dateKey(const Text& d, Text& key) {
  // rightText 4, leftText 2, then midText from 4 for 2: at most eight bytes, never an error.
  size_t n = d.size();
  if (n >= 5) {  // every full date: the eight bytes by position
    key.resize(8);
    key[0] = d[n - 4], key[1] = d[n - 3], key[2] = d[n - 2], key[3] = d[n - 1];
    key[4] = d[0], key[5] = d[1], key[6] = d[3], key[7] = d[4];
    return;
  }
  key.assign(d, 0, 4);
  key.append(d, 0, 2);
  if (n == 4) key.append(d, 3, 1);
}

Text dateKey(const Text& dateText) {
  Text key;
  dateKey(dateText, key);
  return key;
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
