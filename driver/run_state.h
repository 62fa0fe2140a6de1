#pragma once
// Everything a run holds, owned by the driver for the whole run.

#include <string>
#include <vector>

#include "bulletin/colour_escapes.h"
#include "bulletin/page_charts.h"
#include "console/console.h"
#include "driver/diagnostics.h"
#include "driver/run_options.h"
#include "driver/run_parameters.h"
#include "tally/day_counts.h"
#include "tally/user_tally.h"
#include "textio/file_table.h"

namespace quill {

struct RunState {
  Console console;
  FileTable files;
  RunParameters parameters;
  UserTally tally;  // reused by both passes
  ColourEscapes escapes;
  RunOptions options;       // what the command line changes: set before the run, then read
  Diagnostics diagnostics;  // written to errorFd when the screen is finished
  int errorFd = 2;          // standard error; tests point it elsewhere
  int boardLock = -1;       // the descriptor holding the board's lock, closed once the files are
  DayCounts uploadDays, downloadDays;     // each pass's files by day, for the page or the export
  PageCharts charts;                      // the page's charts, made as each pass ends
  std::vector<std::string> jsonSections;  // the export's section of each pass done
};

}  // namespace quill
