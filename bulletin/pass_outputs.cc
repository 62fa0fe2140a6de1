#include "bulletin/pass_outputs.h"

#include "bulletin/colour_bulletin.h"
#include "bulletin/pass_summary.h"
#include "bulletin/plain_bulletin.h"
#include "bulletin/work_file.h"
#include "textio/file_handles.h"

namespace quill {

namespace {

// Closes the work file's handle, writes the whole work file of the pass and closes it.
void writeWorkFile(FileTable& files, const BulletinSettings& s, const UserTally& tally,
                   PassKind pass) {
  closeFile(files, kWorkHandle);
  const std::string path = workFilePath(s, pass);
  if (path.empty())
    openFile(files, workFileName(pass), kWorkHandle, FileMode::Write);
  else
    openHostFile(files, workFileName(pass), path, kWorkHandle, FileMode::Write);
  writeWorkFileLines(files, tally);
  closeFile(files, kWorkHandle);
}

void closeOutputs(FileTable& files) {
  closeFile(files, kPlainHandle);
  closeFile(files, kColourHandle);
  closeFile(files, kWorkHandle);
}

bool leftOut(const BulletinSettings& s, const UserTally& tally, PassKind pass, size_t slot) {
  // The rule holds in the uploads pass alone and for an exact SYSOP; a flag that is empty or
  // starts with a small n leaves him listed.
  return pass == PassKind::Uploads && tally.names[slot] == "SYSOP" && !s.sysopFlag.empty() &&
         s.sysopFlag[0] == 'N';
}

bool excluded(const BulletinSettings& s, std::string_view name) {
  if (s.excluded.empty()) return false;
  const Text key = excludedKey(Text(name));
  for (const Text& e : s.excluded)
    if (e == key) return true;
  return false;
}

}  // namespace

float rowBound(const UserTally& tally, const BulletinSettings& s) {
  float callers = tally.userCount;
  if (!s.excluded.empty()) {
    size_t left = 0;
    for (size_t slot = 0; slot < tally.slotCount(); ++slot)
      left += excluded(s, tally.names[slot]) ? 1 : 0;
    callers = callers - static_cast<float>(left);
  }
  return callers < s.topCount ? callers : s.topCount;
}

Listing listingOf(const BulletinSettings& s, const UserTally& tally, PassKind pass, size_t slot,
                  float bound, size_t& ranks) {
  if (excluded(s, tally.names[slot])) return Listing::Excluded;
  // With a bound of 10 the tenth rank passes, as 9 + 1 is not above 10, and the next caller who is
  // not excluded ends the list.
  if (static_cast<float>(ranks + 1) > bound) return Listing::BelowTheTop;
  ++ranks;
  // His rank is spent by now, so no lower caller moves up into the gap.
  return leftOut(s, tally, pass, slot) ? Listing::SysopRule : Listing::Listed;
}

void writePassOutputs(FileTable& files, Console& console, const BulletinSettings& s,
                      const ColourEscapes& escapes, const UserTally& tally, PassKind pass) {
  float bound;
  if (pass == PassKind::Uploads) {
    bound = rowBound(tally, s);
    closeOutputs(files);
    openFile(files, s.bulletinName, kPlainHandle, FileMode::Write);
    openFile(files, colourBulletinName(s), kColourHandle, FileMode::Write);
    // The work file is closed already: its close does nothing.
    writeWorkFile(files, s, tally, pass);
  } else {
    writeWorkFile(files, s, tally, pass);
    bound = rowBound(tally, s);
    closeOutputs(files);
    openFile(files, s.bulletinName, kPlainHandle, FileMode::Append);
    openFile(files, colourBulletinName(s), kColourHandle, FileMode::Append);
  }
  writePassSummary(console, tally, pass);
  writePlainHeader(files, s, tally, pass, bound);
  writeColourHeader(files, s, escapes, tally, pass, bound);
  size_t ranks = 0;
  for (size_t slot = 0; slot < tally.slotCount(); ++slot) {
    const Listing listing = listingOf(s, tally, pass, slot, bound, ranks);
    if (listing == Listing::BelowTheTop) break;
    if (listing != Listing::Listed) continue;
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
