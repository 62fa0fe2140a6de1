#pragma once
// Lines for standard error: warnings and the failure that ended a run, written after the
// screen is finished so that they never land in it.

#include <string>
#include <vector>

#include "textio/run_error.h"

namespace quill {

struct Diagnostics {
  std::vector<std::string> lines;  // each without its line end
};

// "quill: warning: TEXT".
void addWarning(Diagnostics& diagnostics, const std::string& text);
// "quill: MESSAGE (error N)", then the file as the parameter file names it and the host path
// it resolved to, the log record where the data ended, and the detail, where there are any.
void addFailure(Diagnostics& diagnostics, const RunError& error);
// The failure line of an error, as addFailure adds it.
std::string failureLine(const RunError& error);
// Writes the lines to a descriptor (standard error); their control bytes are written as "?".
void writeDiagnostics(const Diagnostics& diagnostics, int fd);

}  // namespace quill
