#pragma once
// Turns the cell model into terminal bytes, sending only the cells the terminal does not have:
// those that changed, and those of a frame the terminal did not take whole.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/cell_screen.h"
#include "console/cp437_glyphs.h"

namespace quill {

constexpr int kScreenCells = kScreenRows * kScreenColumns;

struct TerminalPainter {
  std::array<Cell, kScreenCells> shown{};  // what the terminal holds
  std::array<bool, kScreenCells> stale{};  // cells whose bytes did not reach the terminal
  int staleCount = 0;
  bool shownValid = false;  // false until a frame has cleared the window and painted every cell
  int attribute = -1;       // the terminal's current attribute, -1 when unknown
  int cursorRow = 0;        // where the last frame left the terminal's cursor, 0 when unknown
  int cursorColumn = 0;
  bool settled = false;  // the terminal's cursor is shown and where the last frame placed it
  Charset charset = Charset::Utf8;  // how the terminal takes the glyphs
  int windowRows = kScreenRows;     // the terminal window's size; only cells inside it are painted
  int windowColumns = kScreenColumns;
  // The rest of the sequence or glyph a frame was cut inside: it goes out before anything else,
  // so the terminal never sees a sequence broken off.
  std::string carry;
  // Of the last frame: where each painted cell's bytes end, and where the cells begin.
  std::vector<std::pair<std::uint32_t, std::uint16_t>> cellEnds;
  std::uint32_t cellsStart = 0;
};

// The SGR sequence of an attribute: PC colours mapped onto the ANSI colour indexes.
std::string attributeSgr(unsigned char attribute);
// The bytes of one frame: a carry left over, then the cells of the window the terminal lacks,
// each as its CP437 glyph in the painter's character set, then the cursor placed on the model's
// cursor (inside the window). Nothing in it makes the terminal wrap or scroll. Marks those cells as
// shown.
std::string paintFrame(TerminalPainter& painter, const CellScreen& screen);
// The terminal took only the first `sent` bytes of the frame: the rest of the piece the cut
// falls in becomes the carry, and the cells after it are stale.
void frameCut(TerminalPainter& painter, const std::string& frame, std::size_t sent);
// The bytes that finish the piece the cut falls in (what frameCut would carry).
std::string cutRemainder(const TerminalPainter& painter, const std::string& frame,
                         std::size_t sent);
// A new window size, or a terminal that may show anything: the next frame clears the window
// and paints every cell in it. A pending carry is kept unless the terminal has had it.
void repaintEverything(TerminalPainter& painter);
// True while the terminal lacks something of the model as last painted.
inline bool painterBehind(const TerminalPainter& painter) {
  return !painter.carry.empty() || painter.staleCount > 0 || !painter.settled;
}
// Where the terminal's cursor goes for the model's cursor: clipped to the window.
std::pair<int, int> windowCursor(const TerminalPainter& painter, const CellScreen& screen);

}  // namespace quill
