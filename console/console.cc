#include "console/console.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "console/redirected_stream.h"
#include "console/terminal_session.h"
#include "textio/number_text.h"

namespace quill {

namespace {

bool isNullDevice(int fd) {
  struct stat out, null;
  return fstat(fd, &out) == 0 && S_ISCHR(out.st_mode) && stat("/dev/null", &null) == 0 &&
         out.st_rdev == null.st_rdev;
}

// A terminal that cannot place a cursor gets the stream instead of a painted screen.
bool cursorlessTerminal() {
  const char* term = std::getenv("TERM");
  return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

// A redirected console keeps only its stream: nothing ever shows its cells.
void writeItem(Console& console, const Text& text) {
  if (console.kind == ConsoleKind::Discard) return;
  if (console.kind == ConsoleKind::Stream) {
    streamItem(console, text.data(), text.size());
    return;
  }
  writeCellItem(console.screen, text.data(), text.size());
  paintIfDue(console);
}

}  // namespace

void openConsole(Console& console, bool quiet) {
  signal(SIGPIPE, SIG_IGN);  // a closed pipe on standard output must not end the run
  const bool terminal = isatty(console.outputFd);
  console.streamGlyphs = terminal && cursorlessTerminal();
  console.kind = quiet                            ? ConsoleKind::Discard
                 : console.streamGlyphs           ? ConsoleKind::Stream
                 : terminal                       ? ConsoleKind::Terminal
                 : isNullDevice(console.outputFd) ? ConsoleKind::Discard
                                                  : ConsoleKind::Stream;
  if (console.kind == ConsoleKind::Terminal) startTerminalSession(console);
}

void finishConsole(Console& console) {
  if (console.kind == ConsoleKind::Terminal) endTerminalSession(console);
  flushOutput(console);
}

void discardConsole(Console& console) {
  console.pendingSize = 0;
  console.kind = ConsoleKind::Discard;
}

bool frameDue(const Console& console) {
  return console.kind == ConsoleKind::Terminal && terminalFrameDue();
}

void holdFrames(Console& console) { ++console.holding; }

void releaseFrames(Console& console) {
  if (--console.holding == 0) paintIfDue(console);
}

void showNow(Console& console) {
  if (console.kind == ConsoleKind::Terminal) paintFrameNow(console);
  flushOutput(console);
}

void showWhileWaiting(Console& console, int inputFd) {
  if (console.kind == ConsoleKind::Terminal)
    showWhileWaitingFor(console, inputFd);
  else
    flushOutput(console);
}

void clearScreen(Console& console) {
  clearCells(console.screen);
  paintIfDue(console);
}

void setColour(Console& console, int foreground, int background) {
  setCellColour(console.screen, foreground, background);
}

void placeCursor(Console& console, int row, int column) {
  placeCellCursor(console.screen, row, column);
}

void putText(Console& console, const Text& text) { writeItem(console, text); }

void putNumber(Console& console, float value) { writeItem(console, printedNumber(value)); }

void putNumber(Console& console, std::int64_t value) { writeItem(console, printedNumber(value)); }

void endLine(Console& console) {
  if (console.kind == ConsoleKind::Discard) return;
  if (console.kind == ConsoleKind::Stream) {
    streamEndLine(console);
    return;
  }
  endCellLine(console.screen);
  paintIfDue(console);
}

}  // namespace quill
