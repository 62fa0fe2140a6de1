#pragma once
// Before the first pass: the run's outputs must be files of their own, and writable.

#include "console/console.h"
#include "driver/run_parameters.h"
#include "textio/file_table.h"

namespace quill {

// Error 55 when two outputs (both bulletins, both work files, and standard output when the
// stream goes to a regular file) are one file, or one is QUILL.DEF or a log: by device and
// inode where the file exists, by host path where it does not yet; a clash with standard
// output also stops the console writing there. Then each output is decided (planOutputFile):
// error 75 for a link of another user or an existing output that cannot be written. Nothing
// is emptied; a name that does not resolve is left to its output step.
// The web page of the options is one of the outputs, and their parameter file the input.
void checkOutputs(FileTable& files, const RunParameters& parameters, Console& console,
                  const RunOptions& options = {});
// Removes what killed runs left in the outputs' folders (see removeLeftovers).
void removeLeftoverFiles(const RunParameters& parameters, const RunOptions& options = {});

}  // namespace quill
