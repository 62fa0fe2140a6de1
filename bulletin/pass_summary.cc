/*
 * Puts a pass's totals on the console, each label in one colour and its value in another.
 */
#include "bulletin/pass_summary.h"

namespace quill {

namespace {

void label(Console& console, const char* text) {
  setColour(console, 11, 0);
  putText(console, text);
  setColour(console, 13, 0);
}

}  // namespace

void writePassSummary(Console& c, const UserTally& t, PassKind pass) {
  bool uploads = pass == PassKind::Uploads;
  endLine(c);
  if (uploads) endLine(c);
  placeCursor(c, 16, uploads ? 1 : 40);
  label(c, "    Users:");
  putNumber(c, t.userCount);
  endLine(c);
  // endLine went back to column 1, so the downloads need placing at column 40 again for each row.
  if (!uploads) placeCursor(c, 17, 40);
  label(c, uploads ? "  Uploads:" : "Downloads:");
  putNumber(c, t.fileTotal);
  label(c, " Bytes:");
  putNumber(c, t.totalBytes);
  endLine(c);
  if (!uploads) placeCursor(c, 18, 40);
  label(c, uploads ? "     From: " : " From: ");
  putText(c, t.firstDate);
  label(c, " to ");
  putText(c, t.lastDate);
  endLine(c);
}

}  // namespace quill
