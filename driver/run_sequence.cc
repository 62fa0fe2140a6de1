#include "driver/run_sequence.h"

#include <unistd.h>

#include <cstdio>
#include <new>
#include <optional>

#include "bulletin/json_export.h"
#include "bulletin/pass_outputs.h"
#include "bulletin/web_page.h"
#include "driver/banner_screens.h"
#include "driver/help_screen.h"
#include "driver/output_check.h"
#include "driver/parameter_screen.h"
#include "driver/run_warnings.h"
#include "tally/log_scan.h"
#include "textio/file_handles.h"
#include "textio/run_error.h"

namespace quill {

namespace {

// One pass: scan, tally and rank the log, then write the pass's outputs.
void runPass(RunState& run, PassKind pass, const Text& logPath) {
  LogScanReport report;
  const bool exporting = !run.options.jsonFile.empty(), page = !run.options.htmlFile.empty();
  if (exporting || page) {
    DayCounts& days = pass == PassKind::Uploads ? run.uploadDays : run.downloadDays;
    startDayCounts(days, run.parameters.startKey, run.parameters.endKey);
    run.tally.dayCounts = &days;
  }
  try {
    openLog(run.files, run.console, logPath);
    paintPassHeadline(run.console, pass);
    scanLog(run.files, run.console, pass, logPath, dateRange(run.parameters),
            run.parameters.listByLetter, run.tally, report);
  } catch (const RunError&) {
    warnAboutLog(run.diagnostics, logPath, report);  // what it noticed may explain the failure
    throw;
  }
  warnAboutLog(run.diagnostics, logPath, report);
  const BulletinSettings settings = bulletinSettings(run.parameters, run.options);
  writePassOutputs(run.files, run.console, settings, run.escapes, run.tally, pass);
  if (exporting) run.jsonSections.push_back(jsonSection(settings, run.tally, pass));
  if (!page) return;
  const bool uploads = pass == PassKind::Uploads;
  (uploads ? run.charts.uploads : run.charts.downloads) = callerChart(settings, run.tally, pass);
  if (uploads)
    run.charts.uploadsEnd = run.files.captured.size();
  else
    run.charts.activity = activityChart(periodBars(run.uploadDays, run.downloadDays));
}

// The results as one JSON document, after the downloads pass: written by a completed run only.
void writeJson(RunState& run) {
  const RunParameters& p = run.parameters;
  openHostFile(run.files, run.options.jsonFile, run.options.jsonFile, kJsonHandle, FileMode::Write);
  const std::string json =
      jsonDocument(p.bbsName, p.startDate, p.endDate, p.listByWord, run.jsonSections);
  writeBytes(run.files, kJsonHandle, json.data(), json.size());
  closeFile(run.files, kJsonHandle);
}

// The bulletins as a web page, after the colour bulletin: written by a completed run only.
void writePage(RunState& run) {
  const RunParameters& p = run.parameters;
  openHostFile(run.files, run.options.htmlFile, run.options.htmlFile, kPageHandle, FileMode::Write);
  writeWebPage(run.files, kPageHandle, run.files.captured, p.bbsName, p.startDate, p.endDate,
               run.charts);
  closeFile(run.files, kPageHandle);
}

void runSteps(RunState& run) {
  run.escapes = buildColourEscapes();
  clearScreen(run.console);
  paintBanner(run.console);
  ParameterNotes notes = readRunParameters(run.files, run.parameters, run.options);
  warnAboutParameters(run.diagnostics, run.parameters, notes);
  showRunParameters(run.console, run.parameters);
  removeLeftoverFiles(run.parameters, run.options);
  checkOutputs(run.files, run.parameters, run.console, run.options);
  if (!run.options.htmlFile.empty()) run.files.capturedHandle = kColourHandle;

  runPass(run, PassKind::Uploads, run.parameters.uploadLogPath);
  clearTally(run.tally);
  endLine(run.console);
  syncAsWritten(run.files);  // what the downloads pass writes, the run's end waits for
  runPass(run, PassKind::Downloads, run.parameters.downloadLogPath);
  if (!run.options.htmlFile.empty()) writePage(run);
  if (!run.options.jsonFile.empty()) writeJson(run);

  paintFinish(run.console);
  setColour(run.console, 7, 0);
  closeAllFiles(run.files);
}

// Every step of the run; running out of memory is error 14, "Out of string space".
void runPasses(RunState& run) {
  try {
    runSteps(run);
  } catch (const std::bad_alloc&) {
    raiseError(14);
  }
}

void releaseBoard(RunState& run) {
  if (run.boardLock >= 0) close(run.boardLock);
  run.boardLock = -1;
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

// Lines naming the outputs a failed run did not put in place.
void reportOutputsLeft(Diagnostics& diagnostics, const OutputsLeft& left) {
  for (const RunError& error : left.errors) addFailure(diagnostics, error);
  auto names = [](const std::vector<Text>& list) {
    std::string text;
    for (const Text& name : list) text += (text.empty() ? "" : ", ") + name;
    return text;
  };
  if (!left.asTheyWere.empty())
    diagnostics.lines.push_back("quill: left as they were: " + names(left.asTheyWere));
  if (!left.inPart.empty())
    diagnostics.lines.push_back("quill: written in place, and left in part: " + names(left.inPart));
}

}  // namespace

int runQuill(RunState& run) {
  int status = 0;
  try {
    runPasses(run);
  } catch (const RunError& error) {
    status = error.number;
    addFailure(run.diagnostics, error);
    std::optional<RunError> untrapped;
    try {
      writeHelpScreen(run.console, run.options);
    } catch (const RunError& inner) {
      status = inner.number;
      addFailure(run.diagnostics, inner);
      untrapped = inner;
    }
    reportOutputsLeft(run.diagnostics, abandonFiles(run.files));
    if (untrapped) {
      releaseBoard(run);
      reportUntrappedError(run, *untrapped);
    }
  }
  releaseBoard(run);  // every file is closed: the last frame may wait, the board need not
  finishConsole(run.console);
  writeDiagnostics(run.diagnostics, run.errorFd);
  return status;
}

}  // namespace quill
