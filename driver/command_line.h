#pragma once
// The command line: a few options in the manner of a Unix tool; with none, the board in the
// current folder is run.

#include <string>
#include <vector>

#include "driver/run_options.h"

namespace quill {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool quiet = false;  // no screen and no stream
  // Changed to in turn before anything else, each relative to the one before, as make -C and
  // git -C do; an empty one changes nothing.
  std::vector<std::string> directories;
  int waitSeconds = 600;  // how long to wait for another run on the board
  std::string charset;    // "utf-8" or "ascii" for the terminal's glyphs; empty: the locale's
  RunOptions options;     // the parameter file, the period, the names left out, the web page
  std::vector<std::string> excludeFiles;  // files of names to leave out, read after -C
  std::string period;                     // the --period given, if any
  bool fromOrTo = false;                  // --from or --to was given
  std::string error;                      // a usage error, without the "quill: " before it
};

// Reads the options with getopt_long; a bad option or an operand sets error.
CommandLine parseCommandLine(int argc, char** argv);
// The text of --help.
std::string usageText();
// The text of --version.
std::string versionText();
// The two lines of a usage error.
std::string usageErrorText(const std::string& error);

}  // namespace quill
