#include "driver/run_sequence.h"

#include <unistd.h>

#include <cstdio>
#include <new>

#include "bulletin/pass_outputs.h"
#include "driver/banner_screens.h"
#include "driver/help_screen.h"
#include "driver/parameter_screen.h"
#include "tally/log_scan.h"
#include "textio/run_error.h"

namespace quill {

namespace {

void runSteps(RunState& run) {
  run.escapes = buildColourEscapes();
  clearScreen(run.console);
  paintBanner(run.console);
  readRunParameters(run.files, run.parameters);
  showRunParameters(run.console, run.parameters);

  run.logPath = run.parameters.uploadLogPath;
  run.passKind = PassKind::Uploads;
  scanLog(run);
  writePassOutputs(run, PassKind::Uploads);
  clearTally(run.tally);

  run.logPath = run.parameters.downloadLogPath;
  endLine(run.console);
  run.passKind = PassKind::Downloads;
  scanLog(run);
  writePassOutputs(run, PassKind::Downloads);

  paintFinish(run.console);
  setColour(run.console, 7, 0);
  closeAllFiles(run.files);
}

// Every step of the run; running out of memory is the run-time error it always was.
void runPasses(RunState& run) {
  try {
    runSteps(run);
  } catch (const std::bad_alloc&) {
    raiseError(14);
  }
}

// An error inside the help screen itself: its message and location on a new line, then,
// on an interactive console only, a wait for a key.
void reportUntrappedError(RunState& run, const RunError& error) {
  endLine(run.console);
  putText(run.console, Text(error.what()) + " in module QUILL at address 0000:0000");
  endLine(run.console);
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    putText(run.console, "Hit any key to return to system");
    finishConsole(run.console);
    std::getchar();
  }
}

}  // namespace

int runQuill(RunState& run) {
  int status = 0;
  try {
    runPasses(run);
  } catch (const RunError& error) {
    status = error.number;
    try {
      writeHelpScreen(run.console);
      closeAllFiles(run.files);
    } catch (const RunError& inner) {
      status = inner.number;
      reportUntrappedError(run, inner);
      try {
        closeAllFiles(run.files);
      } catch (const RunError&) {
      }
    }
  }
  finishConsole(run.console);
  return status;
}

}  // namespace quill
