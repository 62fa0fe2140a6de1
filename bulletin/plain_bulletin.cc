#include "bulletin/plain_bulletin.h"

#include "bulletin/bulletin_cells.h"
#include "textio/file_items.h"
#include "textio/number_text.h"

namespace quill {

namespace {

void line(RunState& run, const Text& text) {
  putText(run.files, kPlainHandle, text);
  endLine(run.files, kPlainHandle);
}

}  // namespace

void writePlainHeader(RunState& run, PassKind pass, float rowBound) {
  const RunParameters& p = run.parameters;
  const UserTally& t = run.tally;
  bool uploads = pass == PassKind::Uploads;
  line(run, " ");
  line(run, p.bbsName + (uploads ? " Top" : " TOP") + numberText(rowBound) +
                (uploads ? " Uploaders (by " : " DOWNLOADERS (By ") + p.listByWord + ")");
  line(run, " ");
  line(run, Text(uploads ? "  " : "") + printedNumber(t.recordCount) + "Files," +
                printedNumber(t.totalBytes) +
                (uploads ? "Bytes uploaded by" : "Bytes downloaded by") +
                printedNumber(t.userCount) + "users");
  line(run, " ");
  line(run, "         From: " + t.firstDate + " To: " + t.lastDate);
  line(run, uploads ? "" : " ");
  line(run, kColumnHeader);
  line(run, " ");
}

void writePlainRow(RunState& run, size_t slot) {
  const UserTally& t = run.tally;
  line(run, nameCell(t.names[slot]) + countCell(t.fileCounts[slot], 10) + "   " +
                countCell(t.byteCounts[slot], 12));
}

}  // namespace quill
