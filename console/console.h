#pragma once
// The console: the cell model, realised on a terminal or as a text stream when redirected.

#include <cstdint>
#include <string>
#include <vector>

#include "console/cell_screen.h"
#include "console/terminal_painter.h"
#include "textio/text_ops.h"

namespace quill {

enum class ConsoleKind {
  Model,     // cells only: nothing leaves the process (tests)
  Terminal,  // the model painted onto the terminal at about 30 frames a second
  Stream,    // standard output redirected, or a terminal without cursor control (TERM=dumb
             // or none): the text with CR LF line ends
  Discard,   // nothing to show (the null device, or quiet): nothing is built
};

struct Console {
  ConsoleKind kind = ConsoleKind::Model;
  CellScreen screen;
  TerminalPainter painter;
  std::vector<char> pending =
      std::vector<char>(1 << 16);  // bytes not yet written to standard output
  size_t pendingSize = 0;
  int streamColumn = 1;       // the redirected stream's own column, 81 after a full row
  bool outputFailed = false;  // a failed write to standard output stops further writes
  int outputFd = 1;           // standard output; tests point it elsewhere
  int holding = 0;  // above 0 while a group of writes is to reach the terminal as one frame
  bool streamGlyphs = false;  // the stream goes to a terminal that cannot place a cursor
};

// Terminal when outputFd is one that can place a cursor, Discard for the null device or when
// quiet, else Stream. On a terminal, starts its session (frames, echo off, the terminal given
// back on every way out).
void openConsole(Console& console, bool quiet = false);
// Paints the last frame or writes what is pending; gives a terminal back as it was.
void finishConsole(Console& console);
// Drops what the console has not written yet and writes nothing more (an output that must
// not be touched turned out to be standard output).
void discardConsole(Console& console);

// False when nothing written to the console can be seen (the null device): writing to it has
// no effect, so a caller may skip building what it would write.
inline bool consoleVisible(const Console& console) { return console.kind != ConsoleKind::Discard; }

// True when a terminal frame is due: what is written now will be painted.
bool frameDue(const Console& console);
// Writes between holdFrames and releaseFrames reach the terminal in one frame, painted by
// releaseFrames when one is due, never half done.
void holdFrames(Console& console);
void releaseFrames(Console& console);

// Brings the terminal or the stream up to date at once, before the program waits for input.
void showNow(Console& console);
// The same before a wait on an input descriptor; a terminal is kept painted while it lasts.
void showWhileWaiting(Console& console, int inputFd);

void clearScreen(Console& console);
void setColour(Console& console, int foreground, int background);
void placeCursor(Console& console, int row, int column);
// Writes a text item under the fit rule.
void putText(Console& console, const Text& text);
// Writes a printed number (number text and one blank) under the fit rule.
void putNumber(Console& console, float value);
void putNumber(Console& console, std::int64_t value);
// Ends the current line.
void endLine(Console& console);

}  // namespace quill
