#include "console/terminal_painter.h"

#include "console/cp437_glyphs.h"

namespace quill {

namespace {

// ANSI colour index of PC colours 0 to 7 (PC order is black, blue, green, cyan, red, ...).
constexpr int kAnsiIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendCursor(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

}  // namespace

std::string attributeSgr(unsigned char attribute) {
  int foreground = attribute & 15, background = (attribute >> 4) & 7;
  int fg = (foreground < 8 ? 30 : 90) + kAnsiIndex[foreground % 8];
  std::string sgr = (attribute & 128) ? "\x1b[0;5;" : "\x1b[0;";
  return sgr + std::to_string(fg) + ';' + std::to_string(40 + kAnsiIndex[background]) + 'm';
}

std::string paintFrame(TerminalPainter& painter, const CellScreen& screen) {
  std::string out;
  int termRow = 0, termColumn = 0;  // 0: the terminal's cursor position is not known
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = screen.at(r, c);
      Cell& shown = painter.shown[static_cast<size_t>((r - 1) * kScreenColumns + c - 1)];
      if (painter.shownValid && shown == cell) continue;
      if (out.empty()) out = painter.shownValid ? "\x1b[?25l" : "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
      if (termRow != r || termColumn != c) appendCursor(out, r, c);
      if (painter.attribute != cell.attribute) {
        out += attributeSgr(cell.attribute);
        painter.attribute = cell.attribute;
      }
      out += cp437Utf8(cell.character);
      shown = cell;
      termRow = r;
      termColumn = c < kScreenColumns ? c + 1 : 0;  // past column 80 the terminal may wrap
    }
  }
  painter.shownValid = true;
  int column = screen.column > kScreenColumns ? kScreenColumns : screen.column;
  if (!out.empty()) {
    appendCursor(out, screen.row, column);
    out += "\x1b[?25h";
  } else if (painter.cursorRow != screen.row || painter.cursorColumn != column) {
    appendCursor(out, screen.row, column);  // only the cursor moved
  }
  painter.cursorRow = screen.row;
  painter.cursorColumn = column;
  return out;
}

}  // namespace quill
