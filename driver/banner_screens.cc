/*
 * Puts the fixed texts of a run on the console: the banner, the headline of a pass and the finish
 * block. Each text takes the colour set last before it and lands where the cursor then is, so the
 * order of the calls is part of the layout.
 */
#include "driver/banner_screens.h"

#include "textio/text_ops.h"

namespace quill {

namespace {

constexpr const char* kCreditLine = "Written by Orrin T. Vantreese";
constexpr const char* kBoardLine = "The Lamplighter's Exchange BBS";
constexpr const char* kTelephone = "(555) 555-0142";
constexpr const char* kStreetLine = "4417 Quarry Hill Road, Suite 12";
constexpr const char* kTownLine = "Millbrook Falls, OH 45999";
constexpr const char* kTelephoneLine = "Data: (555) 555-0142  2400 baud, 24 hrs";

void line(Console& console, const Text& text) {
  putText(console, text);
  endLine(console);
}

}  // namespace

void paintBanner(Console& console) {
  setColour(console, 9, 0);
  placeCursor(console, 8, 1);
  line(console, repeatChar(71, 240));
  // Seven line ends follow from here, rows 3 and 5 staying without text, so the cursor ends on row
  // 8; one line more or fewer would move it.
  placeCursor(console, 1, 1);
  line(console, "MERITBOARD BULLETIN GENERATOR");
  setColour(console, 15, 0);
  putText(console, "            VERSION: ");
  setColour(console, 12, 0);
  line(console, QUILL_VERSION " ");
  endLine(console);
  setColour(console, 10, 0);
  line(console, kCreditLine);
  endLine(console);
  setColour(console, 12, 0);
  line(console, kBoardLine);
  setColour(console, 15, 0);
  putText(console, "       Data: ");
  setColour(console, 14, 0);
  line(console, kTelephone);
}

void paintPassHeadline(Console& console, PassKind pass) {
  const bool uploads = pass == PassKind::Uploads;
  setColour(console, 14, 0);
  // Both headlines share row 9: the ten characters that start at column 1 end well before column
  // 40.
  placeCursor(console, 9, uploads ? 1 : 40);
  putText(console, uploads ? "UPLOADS - " : "DOWNLOADS - ");
  endLine(console);
}

void paintFinish(Console& console) {
  endLine(console);
  setColour(console, 12, 0);
  line(console, "DONE!");
  setColour(console, 10, 0);
  line(console, kBoardLine);
  line(console, kStreetLine);
  line(console, kTownLine);
  setColour(console, 13, 0);
  line(console, kTelephoneLine);
}

}  // namespace quill
