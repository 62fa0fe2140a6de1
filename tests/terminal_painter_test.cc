#include "console/terminal_painter.h"

#include <gtest/gtest.h>

#include "console/cp437_glyphs.h"

namespace quill {
namespace {

TEST(TerminalPainterTest, Cp437Glyphs) {
  EXPECT_EQ(cp437Utf8(0xF0), "\u2261");
  EXPECT_EQ(cp437Utf8(1), "\u263A");
  EXPECT_EQ(cp437Utf8(27), "\u2190");
  EXPECT_EQ(cp437Utf8(127), "\u2302");
  EXPECT_EQ(cp437Utf8('A'), "A");
  EXPECT_EQ(cp437Utf8(0xC9), "\u2554");
  // No byte maps to a control character: nothing a log holds can reach the terminal raw.
  for (int b = 0; b < 256; ++b) {
    char32_t cp = cp437CodePoint(static_cast<unsigned char>(b));
    EXPECT_TRUE(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) << b;
  }
}

TEST(TerminalPainterTest, ColourMap) {
  EXPECT_EQ(attributeSgr(7), "\x1b[0;37;40m");
  EXPECT_EQ(attributeSgr(1), "\x1b[0;34;40m");                 // PC blue is ANSI 4
  EXPECT_EQ(attributeSgr(9), "\x1b[0;94;40m");                 // light blue
  EXPECT_EQ(attributeSgr(14), "\x1b[0;93;40m");                // yellow
  EXPECT_EQ(attributeSgr(12), "\x1b[0;91;40m");                // light red
  EXPECT_EQ(attributeSgr(128 + 0x10 + 6), "\x1b[0;5;33;44m");  // blinking brown on blue
}

// Only changed cells go out, the cursor ends on the model's cursor, control bytes as glyphs.
TEST(TerminalPainterTest, PaintsOnlyChanges) {
  CellScreen screen;
  clearCells(screen);
  TerminalPainter painter;
  std::string first = paintFrame(painter, screen);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(paintFrame(painter, screen), "");  // nothing changed, nothing sent

  placeCellCursor(screen, 3, 10);
  setCellColour(screen, 14, 0);
  writeCell(screen, 'A');
  writeCell(screen, 27);
  writeCell(screen, 7);
  std::string frame = paintFrame(painter, screen);
  EXPECT_EQ(frame, "\x1b[?25l\x1b[3;10H\x1b[0;93;40mA\u2190\u2022\x1b[3;13H\x1b[?25h");
  EXPECT_EQ(frame.find('\a'), std::string::npos);
  placeCellCursor(screen, 20, 5);  // a cursor that moved over unchanged cells is placed too
  EXPECT_EQ(paintFrame(painter, screen), "\x1b[20;5H");
  EXPECT_EQ(paintFrame(painter, screen), "");
}

}  // namespace
}  // namespace quill
