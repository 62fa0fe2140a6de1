#include "console/terminal_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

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

namespace quill {
namespace {

// A terminal of a given size that understands what the painter sends: cursor placing (CUP),
// clearing (2J), attributes (SGR), cursor showing (?25h/l) and UTF-8 glyphs, with the wrap a
// glyph in the last column leaves pending. It records any wrap, any place outside the window
// and any sequence it does not know, none of which the painter may ever cause.
struct MiniTerminal {
  int rows, columns;
  std::vector<char32_t> glyphs;
  std::vector<std::string> sgrs;
  std::string pen = "\x1b[0m";
  int row = 1, column = 1;
  bool wrapPending = false, cursorShown = true;
  std::vector<std::string> faults;

  MiniTerminal(int r, int c)
      : rows(r),
        columns(c),
        glyphs(static_cast<size_t>(r * c), U'.'),
        sgrs(static_cast<size_t>(r * c)) {}
  size_t at(int r, int c) const { return static_cast<size_t>((r - 1) * columns + c - 1); }

  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        size_t end = i + 2;
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
          faults.push_back("ESC without [ at " + std::to_string(i));
          return;
        }
        while (end < bytes.size() && (isdigit(static_cast<unsigned char>(bytes[end])) ||
                                      bytes[end] == ';' || bytes[end] == '?'))
          ++end;
        if (end >= bytes.size()) {
          faults.push_back("sequence broken off at " + std::to_string(i));
          return;
        }
        sequence(bytes.substr(i + 2, end - i - 2), bytes[end], bytes.substr(i, end + 1 - i));
        i = end + 1;
        continue;
      }
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
      if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xC0)) {
        faults.push_back("control or stray byte at " + std::to_string(i));
        return;
      }
      if (i + static_cast<size_t>(extra) >= bytes.size()) {
        faults.push_back("glyph broken off at " + std::to_string(i));
        return;
      }
      char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
      for (int k = 1; k <= extra; ++k) {
        unsigned char next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
          faults.push_back("broken glyph at " + std::to_string(i));
          return;
        }
        cp = (cp << 6) | (next & 0x3F);
      }
      i += static_cast<size_t>(extra) + 1;
      if (wrapPending) faults.push_back("wrapped past column " + std::to_string(columns));
      glyphs[at(row, column)] = cp;
      sgrs[at(row, column)] = pen;
      if (column < columns)
        ++column;
      else
        wrapPending = true;
    }
  }
  void sequence(const std::string& params, char final, const std::string& whole) {
    if (final == 'H') {
      int r = 1, c = 1;
      std::sscanf(params.c_str(), "%d;%d", &r, &c);
      if (r < 1 || r > rows || c < 1 || c > columns) faults.push_back("placed outside: " + params);
      row = std::clamp(r, 1, rows);
      column = std::clamp(c, 1, columns);
      wrapPending = false;
    } else if (final == 'J' && params == "2") {
      std::fill(glyphs.begin(), glyphs.end(), U' ');
      std::fill(sgrs.begin(), sgrs.end(), std::string());
    } else if (final == 'm') {
      pen = whole;
    } else if ((final == 'h' || final == 'l') && params == "?25") {
      cursorShown = final == 'h';
    } else {
      faults.push_back("unknown sequence " + params + final);
    }
  }
};

// The window's part of the model, in the terminal: glyphs, attributes, a shown cursor in place.
void expectTerminalShowsModel(const MiniTerminal& term, const CellScreen& screen,
                              const std::string& label) {
  EXPECT_EQ(term.faults, std::vector<std::string>{}) << label;
  for (int r = 1; r <= std::min(term.rows, kScreenRows); ++r)
    for (int c = 1; c <= std::min(term.columns, kScreenColumns); ++c) {
      const Cell& cell = screen.at(r, c);
      ASSERT_EQ(static_cast<std::uint32_t>(term.glyphs[term.at(r, c)]),
                static_cast<std::uint32_t>(cp437CodePoint(cell.character)))
          << label << " row " << r << " column " << c;
      ASSERT_EQ(term.sgrs[term.at(r, c)], attributeSgr(cell.attribute))
          << label << " row " << r << " column " << c;
    }
  EXPECT_TRUE(term.cursorShown) << label;
  EXPECT_EQ(term.row, std::min(screen.row, std::min(term.rows, kScreenRows))) << label;
  EXPECT_EQ(term.column, std::min(screen.column, std::min(term.columns, kScreenColumns))) << label;
}

// A model with a different glyph and colour in every cell (control bytes and 255 among them).
CellScreen patternScreen(int seed) {
  CellScreen screen;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) {
      int n = (r * 31 + c * 7 + seed) & 255;
      screen.at(r, c) =
          Cell{static_cast<unsigned char>(n), static_cast<unsigned char>((n * 5 + seed) & 255)};
    }
  return screen;
}

// In any window the painter shows the window's part of the model, never writing outside it
// or making it wrap or scroll, and puts the cursor inside it.
TEST(TerminalPainterTest, PaintsTheWindowsPartOfTheModel) {
  const std::pair<int, int> windows[] = {{25, 80},  {24, 80},  {20, 60}, {10, 40},
                                         {43, 132}, {30, 100}, {1, 1}};
  for (auto [rows, columns] : windows) {
    const std::string label = std::to_string(columns) + "x" + std::to_string(rows);
    TerminalPainter painter;
    painter.windowRows = rows;
    painter.windowColumns = columns;
    MiniTerminal term(rows, columns);
    CellScreen screen = patternScreen(0);
    screen.row = 25;
    screen.column = 81;  // the wrap pending after column 80
    term.feed(paintFrame(painter, screen));
    expectTerminalShowsModel(term, screen, label);
    for (int r = 1; r <= rows; ++r)  // outside the model the window is blank
      for (int c = kScreenColumns + 1; c <= columns; ++c)
        ASSERT_EQ(static_cast<std::uint32_t>(term.glyphs[term.at(r, c)]), U' ') << label;

    CellScreen next = screen;  // the window's corners and edges change
    for (auto [r, c] : {std::pair{1, 1}, {rows, columns}, {1, columns}, {rows, 1}, {25, 80}})
      if (r <= kScreenRows && c <= kScreenColumns) next.at(r, c) = Cell{'#', 0x1E};
    next.row = 3;
    next.column = 7;
    term.feed(paintFrame(painter, next));
    expectTerminalShowsModel(term, next, label + " after changes");
  }
}

// Whatever part of a frame the terminal takes, the next frame leaves it showing the model:
// the cut sequence or glyph is finished first and the cells after the cut are painted again.
TEST(TerminalPainterTest, AFrameCutAnywhereIsMadeGoodByTheNext) {
  for (bool first : {true, false}) {
    TerminalPainter base;  // a small window keeps the frame short enough to cut at every byte
    base.windowRows = 10;
    base.windowColumns = 40;
    MiniTerminal baseTerm(10, 40);
    if (!first) baseTerm.feed(paintFrame(base, patternScreen(1)));
    CellScreen screen = patternScreen(2);
    screen.row = 9;
    screen.column = 14;
    TerminalPainter probe = base;
    const std::string frame = paintFrame(probe, screen);
    CellScreen later = screen;  // the count goes on before the next frame
    later.at(5, 5) = Cell{'Z', 0x4F};
    for (size_t sent = 0; sent <= frame.size(); ++sent) {
      TerminalPainter painter = base;
      MiniTerminal term = baseTerm;
      ASSERT_EQ(paintFrame(painter, screen), frame);
      frameCut(painter, frame, sent);
      EXPECT_EQ(painterBehind(painter), sent < frame.size());
      term.feed(frame.substr(0, sent) + paintFrame(painter, later));
      expectTerminalShowsModel(term, later, "cut at " + std::to_string(sent));
      ASSERT_FALSE(painterBehind(painter));
      ASSERT_EQ(paintFrame(painter, later), "") << "cut at " << sent;
      if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
  }
}

// Two cuts in a row, and a repaint of everything (a resize, a resume) while a cut is pending.
TEST(TerminalPainterTest, CutsInARowAndARepaintWhileACutIsPending) {
  TerminalPainter base;
  MiniTerminal baseTerm(25, 80);
  baseTerm.feed(paintFrame(base, patternScreen(3)));
  const CellScreen screen = patternScreen(4);
  for (size_t firstCut = 1; firstCut < 4000; firstCut += 97) {
    for (bool repaint : {false, true}) {
      TerminalPainter painter = base;
      MiniTerminal term = baseTerm;
      std::string one = paintFrame(painter, screen);
      size_t cut1 = std::min(firstCut, one.size() - 1);
      frameCut(painter, one, cut1);
      if (repaint) repaintEverything(painter);
      std::string two = paintFrame(painter, screen);
      size_t cut2 = std::min(cut1 / 3 + 1, two.size());
      frameCut(painter, two, cut2);
      term.feed(one.substr(0, cut1) + two.substr(0, cut2) + paintFrame(painter, screen));
      expectTerminalShowsModel(term, screen,
                               "cuts " + std::to_string(cut1) + ", " + std::to_string(cut2));
      if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace quill
