#include "bulletin/pass_outputs.h"

#include "bulletin/colour_bulletin.h"
#include "bulletin/pass_summary.h"
#include "bulletin/plain_bulletin.h"
#include "bulletin/work_file.h"
#include "textio/dos_name.h"
#include "textio/file_table.h"
#include "textio/run_error.h"

namespace quill {

namespace {

const char* workFileName(PassKind pass) {
  return pass == PassKind::Uploads ? "UPLOAD.WRK" : "DOWNLOAD.WRK";
}

// Writing over the parameter file or a log would destroy the board's own data, often before
// it is read: refuse such an output before anything of the pass is opened.
void refuseOutputOverInput(const RunState& run, PassKind pass) {
  const RunParameters& p = run.parameters;
  const Text outputs[] = {p.bulletinName, p.bulletinName + "C", workFileName(pass)};
  const Text inputs[] = {"QUILL.DEF", p.uploadLogPath, p.downloadLogPath};
  for (const Text& output : outputs) {
    std::string out = hostPath(output);
    for (const Text& input : inputs)
      if (sameFile(out, hostPath(input))) raiseError(55);
  }
}

// Closes the work file's handle, writes the whole work file of the pass and closes it.
void writeWorkFile(RunState& run, PassKind pass) {
  closeFile(run.files, kWorkHandle);
  openFile(run.files, workFileName(pass), kWorkHandle, FileMode::Write);
  writeWorkFileLines(run);
  closeFile(run.files, kWorkHandle);
}

void closeOutputs(RunState& run) {
  closeFile(run.files, kPlainHandle);
  closeFile(run.files, kColourHandle);
  closeFile(run.files, kWorkHandle);
}

bool leftOut(const RunState& run, PassKind pass, size_t slot) {
  return pass == PassKind::Uploads && run.tally.names[slot] == "SYSOP" &&
         !run.parameters.sysopFlag.empty() && run.parameters.sysopFlag[0] == 'N';
}

}  // namespace

float rowBound(const UserTally& tally, const RunParameters& parameters) {
  return tally.userCount < parameters.topCount ? tally.userCount : parameters.topCount;
}

void writePassOutputs(RunState& run, PassKind pass) {
  refuseOutputOverInput(run, pass);
  const Text& plainName = run.parameters.bulletinName;
  float bound;
  if (pass == PassKind::Uploads) {
    bound = rowBound(run.tally, run.parameters);
    closeOutputs(run);
    openFile(run.files, plainName, kPlainHandle, FileMode::Write);
    openFile(run.files, plainName + "C", kColourHandle, FileMode::Write);
    writeWorkFile(run, pass);  // the work file is closed already: its close does nothing
  } else {
    writeWorkFile(run, pass);
    bound = rowBound(run.tally, run.parameters);
    closeOutputs(run);
    openFile(run.files, plainName, kPlainHandle, FileMode::Append);
    openFile(run.files, plainName + "C", kColourHandle, FileMode::Append);
  }
  writePassSummary(run, pass);
  writePlainHeader(run, pass, bound);
  writeColourHeader(run, pass, bound);
  for (size_t slot = 0; static_cast<float>(slot + 1) <= bound; ++slot) {
    if (leftOut(run, pass, slot)) continue;
    writePlainRow(run, slot);
    writeColourRow(run, slot);
  }
  writeColourTrailer(run, pass);
  closeFile(run.files, kPlainHandle);
  closeFile(run.files, kColourHandle);
}

}  // namespace quill
