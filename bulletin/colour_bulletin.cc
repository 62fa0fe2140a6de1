#include "bulletin/colour_bulletin.h"

#include "bulletin/bulletin_cells.h"
#include "textio/file_items.h"
#include "textio/number_text.h"

namespace quill {

namespace {

void line(RunState& run, const Text& text) {
  putText(run.files, kColourHandle, text);
  endLine(run.files, kColourHandle);
}

}  // namespace

void writeColourHeader(RunState& run, PassKind pass, float rowBound) {
  const ColourEscapes& e = run.escapes;
  const RunParameters& p = run.parameters;
  const UserTally& t = run.tally;
  bool uploads = pass == PassKind::Uploads;
  line(run, uploads ? "" : " ");
  line(run, e.blue + "*** " + e.white + p.bbsName + " TOP" + e.blinkYellow + numberText(rowBound) +
                e.reset + e.white + (uploads ? " UPLOADERS (" : " DOWNLOADERS (") + e.yellow +
                "By " + p.listByWord + e.white + ")" + e.blue + " ***");
  line(run, " ");
  line(run, "     " + e.yellow + printedNumber(t.recordCount) + e.green + "files," + e.yellow +
                printedNumber(t.totalBytes) + e.green +
                (uploads ? "Bytes uploaded by" : "Bytes downloaded by") + e.yellow +
                printedNumber(t.userCount) + e.green + "users");
  line(run, " ");
  line(run, "         " + e.cyan + " From: " + e.white + t.firstDate + e.cyan +
                (uploads ? " To: " : " To:  ") + e.white + t.lastDate);
  line(run, "");
  line(run, e.magenta + kColumnHeader);
  if (!uploads) line(run, " ");
}

void writeColourRow(RunState& run, size_t slot) {
  const ColourEscapes& e = run.escapes;
  const UserTally& t = run.tally;
  line(run, e.yellow + nameCell(t.names[slot]) + e.cyan + countCell(t.fileCounts[slot], 10) +
                "   " + e.red + countCell(t.byteCounts[slot], 12));
}

void writeColourTrailer(RunState& run, PassKind pass) {
  line(run, pass == PassKind::Uploads ? Text(" ") : run.escapes.reset);
}

}  // namespace quill
