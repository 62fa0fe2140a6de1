#pragma once
// What the output step takes from the parameter file.

#include "tally/pass_kind.h"
#include "textio/text_ops.h"

namespace quill {

struct BulletinSettings {
  Text bbsName;
  Text bulletinName;   // the plain bulletin; the colour bulletin adds "C"
  float topCount = 0;  // how many ranked users each bulletin lists
  Text listByWord;
  Text sysopFlag;  // a first character "N" leaves SYSOP out of the uploads bulletins
};

// The colour bulletin's file name: the plain one followed by "C".
inline Text colourBulletinName(const BulletinSettings& settings) {
  return settings.bulletinName + "C";
}
// The work file of a pass.
inline const char* workFileName(PassKind pass) {
  return pass == PassKind::Uploads ? "UPLOAD.WRK" : "DOWNLOAD.WRK";
}

}  // namespace quill
