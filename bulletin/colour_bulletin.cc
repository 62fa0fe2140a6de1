#include "bulletin/colour_bulletin.h"

#include "bulletin/bulletin_cells.h"
#include "textio/file_handles.h"
#include "textio/file_items.h"
#include "textio/number_text.h"

namespace quill {

namespace {

void line(FileTable& files, const Text& text) {
  putText(files, kColourHandle, text);
  endLine(files, kColourHandle);
}

}  // namespace

void writeColourHeader(FileTable& files, const BulletinSettings& s, const ColourEscapes& e,
                       const UserTally& t, PassKind pass, float rowBound) {
  bool uploads = pass == PassKind::Uploads;
  line(files, uploads ? "" : " ");
  // The white sequence sets bold and colours but does not cancel blinking, so the reset must stand
  // before it, or the rest of the line would blink too.
  line(files, e.blue + "*** " + e.white + s.bbsName + " TOP" + e.blinkYellow +
                  numberText(rowBound) + e.reset + e.white +
                  (uploads ? " UPLOADERS (" : " DOWNLOADERS (") + e.yellow + "By " + s.listByWord +
                  e.white + ")" + e.blue + " ***");
  line(files, " ");
  line(files, "     " + e.yellow + printedNumber(t.fileTotal) + e.green + "files," + e.yellow +
                  printedNumber(t.totalBytes) + e.green +
                  (uploads ? "Bytes uploaded by" : "Bytes downloaded by") + e.yellow +
                  printedNumber(t.userCount) + e.green + "users");
  line(files, " ");
  line(files, "         " + e.cyan + " From: " + e.white + t.firstDate + e.cyan +
                  (uploads ? " To: " : " To:  ") + e.white + t.lastDate);
  line(files, "");
  line(files, e.magenta + kColumnHeader);
  if (!uploads) line(files, " ");
}

void writeColourRow(FileTable& files, const ColourEscapes& e, const UserTally& t, size_t slot) {
  line(files, e.yellow + nameCell(Text(t.names[slot])) + e.cyan +
                  countCell(t.fileCounts[slot], 10) + "   " + e.red +
                  countCell(t.byteCounts[slot], 12));
}

void writeColourTrailer(FileTable& files, const ColourEscapes& e, PassKind pass) {
  // The final reset keeps the last row's red from colouring whatever the terminal shows next.
  line(files, pass == PassKind::Uploads ? Text(" ") : e.reset);
}

}  // namespace quill
