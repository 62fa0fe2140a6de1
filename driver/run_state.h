#pragma once
// Everything a run holds, owned by the driver for the whole run.

#include "bulletin/colour_escapes.h"
#include "console/console.h"
#include "driver/run_parameters.h"
#include "tally/user_tally.h"
#include "textio/file_table.h"

namespace quill {

enum class PassKind { Uploads, Downloads };

struct RunState {
  Console console;
  FileTable files;
  RunParameters parameters;
  UserTally tally;  // reused by both passes
  ColourEscapes escapes;
  PassKind passKind = PassKind::Uploads;
  Text logPath;                 // the transfer log of the pass in progress
  bool firstDateTaken = false;  // set at the run's first in-range record, never cleared
};

}  // namespace quill
