#include "bulletin/pass_outputs.h"

#include "bulletin/colour_bulletin.h"
#include "bulletin/pass_summary.h"
#include "bulletin/plain_bulletin.h"
#include "bulletin/work_file.h"
#include "textio/file_handles.h"

namespace quill {

namespace {

// Closes the work file's handle, writes the whole work file of the pass and closes it.
void writeWorkFile(FileTable& files, const UserTally& tally, PassKind pass) {
  closeFile(files, kWorkHandle);
  openFile(files, workFileName(pass), kWorkHandle, FileMode::Write);
  writeWorkFileLines(files, tally);
  closeFile(files, kWorkHandle);
}

void closeOutputs(FileTable& files) {
  closeFile(files, kPlainHandle);
  closeFile(files, kColourHandle);
  closeFile(files, kWorkHandle);
}

bool leftOut(const BulletinSettings& s, const UserTally& tally, PassKind pass, size_t slot) {
  return pass == PassKind::Uploads && tally.names[slot] == "SYSOP" && !s.sysopFlag.empty() &&
         s.sysopFlag[0] == 'N';
}

}  // namespace

float rowBound(const UserTally& tally, float topCount) {
  return tally.userCount < topCount ? tally.userCount : topCount;
}

void writePassOutputs(FileTable& files, Console& console, const BulletinSettings& s,
                      const ColourEscapes& escapes, const UserTally& tally, PassKind pass) {
  float bound;
  if (pass == PassKind::Uploads) {
    bound = rowBound(tally, s.topCount);
    closeOutputs(files);
    openFile(files, s.bulletinName, kPlainHandle, FileMode::Write);
    openFile(files, colourBulletinName(s), kColourHandle, FileMode::Write);
    writeWorkFile(files, tally, pass);  // the work file is closed already: its close does nothing
  } else {
    writeWorkFile(files, tally, pass);
    bound = rowBound(tally, s.topCount);
    closeOutputs(files);
    openFile(files, s.bulletinName, kPlainHandle, FileMode::Append);
    openFile(files, colourBulletinName(s), kColourHandle, FileMode::Append);
  }
  writePassSummary(console, tally, pass);
  writePlainHeader(files, s, tally, pass, bound);
  writeColourHeader(files, s, escapes, tally, pass, bound);
  for (size_t slot = 0; slot < tally.slotCount() && static_cast<float>(slot + 1) <= bound; ++slot) {
    if (leftOut(s, tally, pass, slot)) continue;
    writePlainRow(files, tally, slot);
    writeColourRow(files, escapes, tally, slot);
  }
  writeColourTrailer(files, escapes, pass);
  // The bulletins are complete once the downloads section is in them: until then they do not
  // replace the previous ones.
  if (pass == PassKind::Uploads) {
    closeForAppend(files, kPlainHandle);
    closeForAppend(files, kColourHandle);
  } else {
    closeFile(files, kPlainHandle);
    closeFile(files, kColourHandle);
  }
}

}  // namespace quill
