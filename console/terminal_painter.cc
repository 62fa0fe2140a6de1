/*
 * Keeps a record of what the terminal holds and turns its difference from the cell model into
 * escape sequences and glyphs. Painting records the cells as shown before a byte is written, so a
 * short write has to be reported through frameCut, with that same frame, before the next one is
 * painted. The cut then marks the cells not begun as stale and keeps the rest of a broken piece
 * for the start of the next frame.
 */
#include "console/terminal_painter.h"

#include <algorithm>

#include "console/cp437_glyphs.h"

namespace quill {

namespace {

// ANSI colour index of PC colours 0 to 7 (PC order is black, blue, green, cyan, red, ...).
constexpr int kAnsiIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendCursor(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

int visibleRows(const TerminalPainter& painter) {
  return std::clamp(painter.windowRows, 1, kScreenRows);
}

int visibleColumns(const TerminalPainter& painter) {
  return std::clamp(painter.windowColumns, 1, kScreenColumns);
}

// A frame is cut into pieces: the carry with the frame's opening, each painted cell, and the
// closing cursor sequences. Where the piece of cell k starts (k past the last: the closing).
std::size_t pieceStart(const TerminalPainter& painter, std::size_t k) {
  // With k one past the last cell this is the last cell's end, or cellsStart when no cell was
  // painted.
  return k == 0 ? painter.cellsStart : painter.cellEnds[k - 1].first;
}

}  // namespace

// The leading 0 clears a blink left by the previous attribute. Attribute 30, for example, is
// foreground 14 on background 1, giving 90 + 3 and 40 + 4: "0;93;44".
std::string attributeSgr(unsigned char attribute) {
  int foreground = attribute & 15, background = (attribute >> 4) & 7;
  int fg = (foreground < 8 ? 30 : 90) + kAnsiIndex[foreground % 8];
  std::string sgr = (attribute & 128) ? "\x1b[0;5;" : "\x1b[0;";
  return sgr + std::to_string(fg) + ';' + std::to_string(40 + kAnsiIndex[background]) + 'm';
}

std::pair<int, int> windowCursor(const TerminalPainter& painter, const CellScreen& screen) {
  return {std::min(screen.row, visibleRows(painter)),
          std::min(screen.column, visibleColumns(painter))};
}

std::string paintFrame(TerminalPainter& painter, const CellScreen& screen) {
  // The carry must come first: the terminal may still be inside the sequence it completes.
  std::string out = std::move(painter.carry);
  painter.carry.clear();
  painter.cellEnds.clear();
  const bool full = !painter.shownValid;
  const int rows = visibleRows(painter), columns = visibleColumns(painter);
  bool painting = false;
  int termRow = 0, termColumn = 0;  // 0: the terminal's cursor position is not known
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const auto index = static_cast<std::size_t>((r - 1) * kScreenColumns + c - 1);
      const Cell& cell = screen.cells[index];
      Cell& shown = painter.shown[index];
      // The stale test is needed because an unsent cell already equals its entry in shown.
      if (!full && !painter.stale[index] && shown == cell) continue;
      if (!painting) {
        out += full ? "\x1b[?25l\x1b[0m\x1b[H\x1b[2J" : "\x1b[?25l";
        if (full) painter.attribute = -1;
        painter.cellsStart = static_cast<std::uint32_t>(out.size());
        painting = true;
      }
      // A glyph moves the cursor one column on, so a run of neighbouring cells needs only one
      // placement.
      if (termRow != r || termColumn != c) appendCursor(out, r, c);
      if (painter.attribute != cell.attribute) {
        out += attributeSgr(cell.attribute);
        painter.attribute = cell.attribute;
      }
      out += cp437Glyph(cell.character, painter.charset);
      shown = cell;
      if (painter.stale[index]) {
        painter.stale[index] = false;
        --painter.staleCount;
      }
      painter.cellEnds.emplace_back(static_cast<std::uint32_t>(out.size()),
                                    static_cast<std::uint16_t>(index));
      termRow = r;
      // After the window's last column the terminal waits to wrap: the next cell is placed.
      termColumn = c < columns ? c + 1 : 0;
    }
  }
  if (!painting) painter.cellsStart = static_cast<std::uint32_t>(out.size());
  painter.shownValid = true;
  const auto [row, column] = windowCursor(painter, screen);
  // Painting hid the cursor, so it must be shown again even if its place is unchanged.
  if (painting || !painter.settled) {
    appendCursor(out, row, column);
    out += "\x1b[?25h";
  } else if (painter.cursorRow != row || painter.cursorColumn != column) {
    appendCursor(out, row, column);  // only the cursor moved
  }
  painter.settled = true;
  painter.cursorRow = row;
  painter.cursorColumn = column;
  return out;
}

std::string cutRemainder(const TerminalPainter& painter, const std::string& frame,
                         std::size_t sent) {
  if (sent >= frame.size()) return {};
  if (sent < painter.cellsStart) return frame.substr(sent, painter.cellsStart - sent);
  const auto& ends = painter.cellEnds;
  // Finds the first piece ending after the cut. With cells starting at 6 and ending at 20 and 21,
  // a cut at 12 carries bytes 12 to 19, while one at 20 falls between pieces and carries nothing.
  auto k = static_cast<std::size_t>(
      std::upper_bound(ends.begin(), ends.end(), sent,
                       [](std::size_t at, const auto& end) { return at < end.first; }) -
      ends.begin());
  const std::size_t start = pieceStart(painter, k);
  if (sent <= start) return {};
  const std::size_t end = k < ends.size() ? ends[k].first : frame.size();
  return frame.substr(sent, end - sent);
}

void frameCut(TerminalPainter& painter, const std::string& frame, std::size_t sent) {
  if (sent >= frame.size()) return;
  painter.carry = cutRemainder(painter, frame, sent);
  for (std::size_t k = 0; k < painter.cellEnds.size(); ++k) {
    // A piece starting exactly at the cut has not begun, so its cell goes stale.
    if (pieceStart(painter, k) < sent) continue;  // sent, or finished by the carry
    const std::size_t index = painter.cellEnds[k].second;
    if (!painter.stale[index]) {
      painter.stale[index] = true;
      ++painter.staleCount;
    }
  }
  painter.settled = false;
  // The last colour change may be among the unsent bytes, so the next painted cell states its
  // attribute again.
  painter.attribute = -1;
  painter.cursorRow = painter.cursorColumn = 0;
}

void repaintEverything(TerminalPainter& painter) {
  painter.shownValid = false;
  // The full repaint covers these cells, so single stale marks are no longer needed.
  painter.stale.fill(false);
  painter.staleCount = 0;
  painter.settled = false;
  painter.attribute = -1;
  painter.cursorRow = painter.cursorColumn = 0;
}

}  // namespace quill
