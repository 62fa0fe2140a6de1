#pragma once
// The nine values of QUILL.DEF, in file order, and the values derived from them.

#include "textio/file_table.h"
#include "textio/text_ops.h"

namespace quill {

struct RunParameters {
  Text bbsName;
  Text bulletinName;  // the plain bulletin; the colour bulletin adds "C"
  Text uploadLogPath;
  Text downloadLogPath;
  float topCount = 0;  // how many ranked users each bulletin lists
  Text listByLetter;   // "F" ranks by files, anything else by bytes
  Text sysopFlag;      // a first character "N" leaves SYSOP out of the uploads bulletins
  Text startDate;      // MM-DD-YYYY
  Text endDate;
  Text listByWord;  // "Bytes" for exactly "B", else "Files"
  Text startKey;
  Text endKey;
};

// The key YYYYMMDD of an MM-DD-YYYY date, cut by position only: the last four characters,
// the first two, then two from the fourth.
Text dateKey(const Text& dateText);
// The same into an existing text, reusing its storage (the per-record path).
void dateKey(const Text& dateText, Text& key);

// Reads QUILL.DEF in the current directory as handle 1 and derives the other values.
void readRunParameters(FileTable& files, RunParameters& parameters);

}  // namespace quill
