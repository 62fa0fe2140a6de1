#pragma once
// Warnings for what is probably a mistake in the parameter file or a log; a warning never
// changes a file or the exit status.

#include "driver/diagnostics.h"
#include "driver/run_parameters.h"
#include "tally/log_scan.h"

namespace quill {

// Values that are not on their own lines, dates that are not MM-DD-YYYY, a start after the
// end, a byte-order mark.
void warnAboutParameters(Diagnostics& diagnostics, const RunParameters& parameters,
                         const ParameterNotes& notes);
// Records with dates that are not MM-DD-YYYY, a byte 26 before the end, a byte-order mark.
void warnAboutLog(Diagnostics& diagnostics, const Text& logName, const LogScanReport& report);

}  // namespace quill
