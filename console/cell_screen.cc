/*
 * Keeps a text screen in memory as cells, a cursor and a colour. Item writes settle on a row first
 * and then fill cells in the current attribute; line ends move the cursor on or scroll the window.
 */
#include "console/cell_screen.h"

#include <algorithm>

#include "textio/run_error.h"

namespace quill {

void clearCells(CellScreen& screen) {
  screen.cells.fill(Cell{' ', screen.attribute});
  screen.row = 1;
  screen.column = 1;
}

void setCellColour(CellScreen& screen, int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) raiseError(5);
  screen.foreground = foreground;
  screen.background = background;
  // Backgrounds 8 to 15 fold onto 0 to 7, and a foreground from 16 sets the top bit: 30 on 1 gives
  // 16 + 14 + 128 = 158.
  screen.attribute = static_cast<unsigned char>((background % 8) * 16 + foreground % 16 +
                                                (foreground >= 16 ? 128 : 0));
}

void placeCellCursor(CellScreen& screen, int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) raiseError(5);
  screen.row = row;
  screen.column = column;
}

void endCellLine(CellScreen& screen) {
  screen.column = 1;
  // A line end on row 25 scrolls too, and takes the cursor to row 24.
  if (screen.row < kWindowRows) {
    ++screen.row;
    return;
  }
  auto windowEnd = screen.cells.begin() + kWindowRows * kScreenColumns;
  std::copy(screen.cells.begin() + kScreenColumns, windowEnd, screen.cells.begin());
  std::fill(windowEnd - kScreenColumns, windowEnd, Cell{' ', screen.attribute});
  screen.row = kWindowRows;
}

void writeCell(CellScreen& screen, unsigned char character) {
  // The wrap waits for the next character, so text that ends in column 80 does not scroll the
  // window by itself.
  if (screen.column > kScreenColumns) endCellLine(screen);
  screen.at(screen.row, screen.column) = Cell{character, screen.attribute};
  ++screen.column;
}

void writeCellItem(CellScreen& screen, const char* data, size_t size) {
  if (itemStartsNewRow(screen.column, size)) endCellLine(screen);
  if (screen.column + static_cast<int>(size) <= kScreenColumns + 1) {  // fits: no wrap to check
    Cell* cell = &screen.at(screen.row, screen.column);
    for (size_t i = 0; i < size; ++i)
      cell[i] = Cell{static_cast<unsigned char>(data[i]), screen.attribute};
    screen.column += static_cast<int>(size);
    return;
  }
  // An item that gets here has over 80 characters and starts in column 1, as a shorter one fits
  // after the line end above.
  for (size_t i = 0; i < size; ++i) writeCell(screen, static_cast<unsigned char>(data[i]));
}

void writeCellItemPlain(CellScreen& screen, const char* data, size_t size) {
  if (itemStartsNewRow(screen.column, size)) endCellLine(screen);
  for (size_t i = 0; i < size; ++i) writeCell(screen, static_cast<unsigned char>(data[i]));
}

}  // namespace quill
