#pragma once
// The console: the cell model, realised on a terminal or as a text stream when redirected.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/cell_screen.h"
#include "console/cp437_glyphs.h"
#include "console/terminal_painter.h"
#include "console/terminal_session.h"
#include "textio/text_ops.h"

namespace quill {

enum class ConsoleKind {
  Model,     // cells only: nothing leaves the process (tests)
  Terminal,  // the model painted onto the terminal at about 30 frames a second
  Stream,    // standard output redirected, or a terminal without cursor control (TERM=dumb
             // or none): the text with CR LF line ends
  Discard,   // nothing to show (the null device, or quiet): nothing is built
};

struct Console;

// A display that a caller keeps back between frames (a pass's progress display): the console
// has it written, through write, when it is about to be seen. With latestOnly, only the
// latest record is wanted (a terminal without cursor control, where the others would scroll
// past unread).
struct KeptDisplay {
  void (*write)(void* owner, Console& console, bool latestOnly) = nullptr;
  void* owner = nullptr;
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
  int holding = 0;   // above 0 while the kept display is written: no frame shows it half done
  KeptDisplay kept;  // the display kept back, while a pass runs
  std::chrono::steady_clock::time_point nextRecordLine{};  // a cursorless terminal's next record
  int recordsUntilClock = 0;  // records the cursorless terminal shows before it reads the clock
  bool streamGlyphs = false;  // the stream goes to a terminal that cannot place a cursor
  Charset charset = Charset::Utf8;  // how the operator's terminal takes glyphs
  TerminalSession session;          // on a terminal, while the run shows its screen
};

// The character set of the locale (LC_ALL, LC_CTYPE, LANG): UTF-8 when it says so, else ASCII.
Charset localeCharset();

// Terminal when outputFd is one that can place a cursor, Discard for the null device or when
// quiet, else Stream. On a terminal, starts its session (frames, echo off, the terminal given
// back on every way out). The glyphs on a terminal are in charset, by default the locale's.
void openConsole(Console& console, bool quiet = false,
                 std::optional<Charset> charset = std::nullopt);
// Paints the last frame or writes what is pending; gives a terminal back as it was.
void finishConsole(Console& console);
// Drops what the console has not written yet and writes nothing more (an output that must
// not be touched turned out to be standard output).
void discardConsole(Console& console);

// False when nothing written to the console can be seen (the null device): writing to it has
// no effect, so a caller may skip building what it would write.
inline bool consoleVisible(const Console& console) { return console.kind != ConsoleKind::Discard; }

// From now on the console has the display written when it is about to be seen.
void keepDisplay(Console& console, KeptDisplay display);
// One more record in the kept display: written at once on a redirected stream (which keeps
// every record), about ten times a second on a terminal without cursor control, and with the
// next frame on a terminal; the cell model leaves it to writeKeptDisplay. Inline, as a pass
// calls it for every record: on a terminal there is nothing to do until a frame is due.
void updateKeptDisplay(Console& console);  // its work, when there may be some
inline void displayUpdated(Console& console) {
  if (console.kind == ConsoleKind::Terminal && !framePending) return;
  updateKeptDisplay(console);
}
// Has the kept display written now: before a wait, at the end of a pass, before a failure's
// help screen.
void writeKeptDisplay(Console& console);
// The pass is over: nothing is kept any more.
void forgetKeptDisplay(Console& console);

// Brings the terminal or the stream up to date at once, before the program waits for input.
void showNow(Console& console);
// The same, then a wait of at most the milliseconds for an input descriptor to have something
// to read (true) or not (false); a terminal is kept painted while it lasts.
bool showWhileWaiting(Console& console, int inputFd, int milliseconds);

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
