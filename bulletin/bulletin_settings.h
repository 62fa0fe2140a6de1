#pragma once
// What the output step takes from the parameter file.

#include <string>
#include <vector>

#include "tally/pass_kind.h"
#include "textio/text_ops.h"

namespace quill {

struct BulletinSettings {
  Text bbsName;
  Text bulletinName;   // the plain bulletin; the colour bulletin adds "C"
  float topCount = 0;  // how many ranked users each bulletin lists
  Text listByWord;
  Text sysopFlag;              // a first character "N" leaves SYSOP out of the uploads bulletins
  std::vector<Text> excluded;  // callers given no row, as excludedKey gives their names
  std::string workFolder;      // a host folder for the work files; empty: the board's
};

// A caller's name as the exclusions compare it: without leading and trailing blanks, the
// letters a to z as A to Z.
inline Text excludedKey(const Text& name) {
  size_t first = name.find_first_not_of(" \t");
  if (first == Text::npos) return Text();
  Text key = name.substr(first, name.find_last_not_of(" \t") - first + 1);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// The colour bulletin's file name: the plain one followed by "C".
inline Text colourBulletinName(const BulletinSettings& settings) {
  return settings.bulletinName + "C";
}
// The work file of a pass.
inline const char* workFileName(PassKind pass) {
  return pass == PassKind::Uploads ? "UPLOAD.WRK" : "DOWNLOAD.WRK";
}
// The host path of a pass's work file in the settings' work folder; empty for the board's own.
inline std::string workFilePath(const BulletinSettings& settings, PassKind pass) {
  return settings.workFolder.empty() ? std::string()
                                     : settings.workFolder + "/" + workFileName(pass);
}

}  // namespace quill
