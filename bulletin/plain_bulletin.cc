#include "bulletin/plain_bulletin.h"

#include "bulletin/bulletin_cells.h"
#include "textio/file_handles.h"
#include "textio/file_items.h"
#include "textio/number_text.h"

namespace quill {

namespace {

void line(FileTable& files, const Text& text) {
  putText(files, kPlainHandle, text);
  endLine(files, kPlainHandle);
}

}  // namespace

void writePlainHeader(FileTable& files, const BulletinSettings& s, const UserTally& t,
                      PassKind pass, float rowBound) {
  bool uploads = pass == PassKind::Uploads;
  line(files, " ");
  line(files, s.bbsName + (uploads ? " Top" : " TOP") + numberText(rowBound) +
                  (uploads ? " Uploaders (by " : " DOWNLOADERS (By ") + s.listByWord + ")");
  line(files, " ");
  // "Files," and "users" follow their numbers without a space, so any gap there has to come from
  // printedNumber.
  line(files, Text(uploads ? "  " : "") + printedNumber(t.fileTotal) + "Files," +
                  printedNumber(t.totalBytes) +
                  (uploads ? "Bytes uploaded by" : "Bytes downloaded by") +
                  printedNumber(t.userCount) + "users");
  line(files, " ");
  line(files, "         From: " + t.firstDate + " To: " + t.lastDate);
  line(files, uploads ? "" : " ");
  line(files, kColumnHeader);
  line(files, " ");
}

void writePlainRow(FileTable& files, const UserTally& t, size_t slot) {
  line(files, nameCell(Text(t.names[slot])) + countCell(t.fileCounts[slot], 10) + "   " +
                  countCell(t.byteCounts[slot], 12));
}

}  // namespace quill
