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
// Writes the lines to a descriptor (standard error); their control bytes are written as "?".
void writeDiagnostics(const Diagnostics& diagnostics, int fd);
// Writes one line at once, as writeDiagnostics does: for what must be said while it happens.
void writeDiagnosticLine(const std::string& line, int fd);
// Writes every byte of a text to a descriptor; where it cannot be written, nothing is said.
void writeText(const std::string& text, int fd);

}  // namespace quill
