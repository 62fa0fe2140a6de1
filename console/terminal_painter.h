#pragma once
// Turns the cell model into terminal bytes, sending only the cells that changed.

#include <array>
#include <string>

#include "console/cell_screen.h"

namespace quill {

struct TerminalPainter {
  std::array<Cell, kScreenRows * kScreenColumns> shown{};  // what the terminal holds
  bool shownValid = false;  // false until the first frame has painted every cell
  int attribute = -1;       // the terminal's current attribute, -1 when unknown
  int cursorRow = 0;        // where the last frame left the terminal's cursor
  int cursorColumn = 0;
};

// The SGR sequence of an attribute: PC colours mapped onto the ANSI colour indexes.
std::string attributeSgr(unsigned char attribute);
// The bytes of one frame: the changed cells, each as its CP437 glyph in UTF-8, then the cursor
// placed on the model's cursor. Marks those cells as shown.
std::string paintFrame(TerminalPainter& painter, const CellScreen& screen);

}  // namespace quill
