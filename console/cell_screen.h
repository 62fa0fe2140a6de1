#pragma once
// The 80x25 text screen as cells of character and attribute, with the cursor and colour.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quill {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kWindowRows = 24;  // line ends scroll rows 1 to 24; row 25 never moves

// The fit rule of every item written to the screen or the redirected stream: an item longer
// than the rest of the row (none is left past column 80) starts a new row first, unless the
// cursor is in column 1.
inline bool itemStartsNewRow(int column, std::size_t length) {
  return length > static_cast<std::size_t>(kScreenColumns - (column - 1)) && column != 1;
}

struct Cell {
  unsigned char character = ' ';
  unsigned char attribute = 7;
  bool operator==(const Cell&) const = default;
};

struct CellScreen {
  std::array<Cell, kScreenRows * kScreenColumns> cells{};
  int row = 1;
  int column = 1;  // 81 is the pending-wrap state after a character in column 80
  int foreground = 7;
  int background = 0;
  unsigned char attribute = 7;

  Cell& at(int r, int c) {
    return cells[static_cast<std::size_t>((r - 1) * kScreenColumns + c - 1)];
  }
  const Cell& at(int r, int c) const {
    return cells[static_cast<std::size_t>((r - 1) * kScreenColumns + c - 1)];
  }
};

// Blanks every cell in the current attribute; the cursor goes to row 1, column 1.
void clearCells(CellScreen& screen);
// Sets the colour (foreground 0 to 31, background 0 to 15; error 5 outside).
void setCellColour(CellScreen& screen, int foreground, int background);
// Moves the cursor (row 1 to 25, column 1 to 80; error 5 outside).
void placeCellCursor(CellScreen& screen, int row, int column);
// Writes one character at the cursor, ending the line first in the pending-wrap state.
void writeCell(CellScreen& screen, unsigned char character);
// Column 1 of the next row, scrolling rows 1 to 24 up at the bottom of the window.
void endCellLine(CellScreen& screen);
// Writes an item of the given length under the fit rule: a line end first when it does not
// fit in the rest of the row and the cursor is not in column 1.
void writeCellItem(CellScreen& screen, const char* data, std::size_t size);
// The same cell by cell: the plain twin of writeCellItem's fast path for an item that fits.
void writeCellItemPlain(CellScreen& screen, const char* data, std::size_t size);

}  // namespace quill
