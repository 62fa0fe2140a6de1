/*
 * Writes a fixed explanation of the parameter file to the console, moving down by line ends alone,
 * so it needs no cursor position of its own.
 */
#include "driver/help_screen.h"

#include <iterator>
#include <string>

namespace quill {

namespace {

// The texts are the program's own, spelling included.
constexpr const char* kHelpLines[] = {
    "*** ERROR! QUILL.DEF maybe Screwed up ***",
    " Quill.DEF format is:",
    "",
    " BBS NAME ",
    "BULLETIN NAME (as in BULLET1, etc..)",
    "Name and path to upload file (as in C:\\RBBS\\UPLOAD.WHO)",
    "Name and path to download file (as in C:\\RBBS\\DOWNLOAD.WHO)",
    "TOP WHAT? AS IN 10,20, etc...",
    "Y OR N (N = DON'T POST SYSOP RECORDS)",
    "START DATE",
    "END DATE",
    "",
    "Another common error is 'Input past end of Module'.",
    "You will get this if their is are any open spaces at the end",
    "of one of the '.WHO' files.",
};

}  // namespace

void writeHelpScreen(Console& console, const RunOptions& options) {
  for (int i = 0; i < 10; ++i) endLine(console);
  for (size_t line = 0; line < std::size(kHelpLines); ++line) {
    const std::string& file = options.parameterFile;
    if (file.empty() || line > 1)
      putText(console, kHelpLines[line]);
    else
      putText(console, line == 0 ? "*** ERROR! " + file + " maybe Screwed up ***"
                                 : " " + file + " format is:");
    endLine(console);
  }
}

}  // namespace quill
