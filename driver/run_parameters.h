#pragma once
// The nine values of QUILL.DEF, in file order, and the values derived from them.

#include <cstdint>

#include "bulletin/bulletin_settings.h"
#include "driver/run_options.h"
#include "tally/date_range.h"
#include "textio/file_table.h"
#include "textio/text_ops.h"

namespace quill {

// The parameter file, always in the current directory.
constexpr const char* kParameterFileName = "QUILL.DEF";

struct RunParameters {
  Text fileName;  // the file read: QUILL.DEF, or the one -f named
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

// What reading QUILL.DEF found out about the file, for the warnings.
struct ParameterNotes {
  ReadNotes reading;
  int misplacedValue = 0;           // the first value (1 to 9) not read from its own line, or 0
  std::uint64_t misplacedLine = 0;  // the line it is read from
  std::uint64_t extraLine = 0;      // all nine in place: the first line holding more (9 when the
                                    // ninth holds more than its value), or 0
  bool startFromOption = false;     // the start date is --from's (or --period's), not the file's
  bool endFromOption = false;       // the same for the end date
};

// The parameter file a run reads: QUILL.DEF, or the file -f named.
Text parameterFileName(const RunOptions& options);

// Reads the parameter file (QUILL.DEF in the current directory, or the options' file) as the
// input handle, takes the options' dates in place of its own, and derives the other values.
ParameterNotes readRunParameters(FileTable& files, RunParameters& parameters,
                                 const RunOptions& options = {});

// The range of date keys that the passes count.
DateRange dateRange(const RunParameters& parameters);
// What the output steps take from the parameters, and the names the options leave out.
BulletinSettings bulletinSettings(const RunParameters& parameters, const RunOptions& options = {});

}  // namespace quill
