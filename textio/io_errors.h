#pragma once
// The run-time error numbers of the host's failures.

#include <string>

#include "textio/file_mode.h"

namespace quill {

// The error of an open that failed with err (a missing folder is 76, a missing file 53 ...).
int openErrorNumber(int err, const std::string& hostPath, FileMode mode);
// The error of a read, write, sync, close or rename that failed with err.
int ioErrorNumber(int err);

}  // namespace quill
