#pragma once
// What the command line changes in a run beyond the parameter file: another parameter file,
// another period, names left out of the bulletins, a web page. With none given, a run is
// exactly the run of QUILL.DEF.

#include <optional>
#include <string>
#include <vector>

#include "textio/text_ops.h"

namespace quill {

struct RunOptions {
  std::string parameterFile;      // a host path read in place of QUILL.DEF; empty: QUILL.DEF
  std::optional<Text> startDate;  // MM-DD-YYYY, in place of the parameter file's
  std::optional<Text> endDate;
  std::vector<Text> excludedNames;  // callers given no row in the bulletins
  std::string htmlFile;             // a host path for the bulletins as a web page; empty: none
  std::string jsonFile;             // a host path for the JSON export; empty: none
  std::string workFolder;           // a host folder for the work files; empty: the board's
};

}  // namespace quill
