#include "console/console.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "textio/number_text.h"

namespace quill {

namespace {

constexpr size_t kStreamChunk = 1 << 16;

volatile sig_atomic_t frameDue = 0;

// What Ctrl-C writes before the program dies: attributes off, cursor shown and placed where
// the last frame left it. Two slots, so the handler never sees one half-written.
char restoreText[2][48];
volatile sig_atomic_t restoreLength[2] = {0, 0};
volatile sig_atomic_t restoreSlot = 0;

void onFrameTimer(int) { frameDue = 1; }

void onInterrupt(int sig) {
  int slot = restoreSlot;
  if (restoreLength[slot] > 0) {
    ssize_t ignored = write(STDOUT_FILENO, restoreText[slot], static_cast<size_t>(restoreLength[slot]));
    (void)ignored;
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void writeOut(Console& console, const char* data, size_t size) {
  while (size && !console.outputFailed) {
    ssize_t n = write(console.outputFd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      console.outputFailed = true;  // the screen is not a file: losing it never stops the run
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void flushPending(Console& console) {
  writeOut(console, console.pending.data(), console.pending.size());
  console.pending.clear();
}

void noteRestorePoint(const CellScreen& screen) {
  int slot = 1 - restoreSlot;
  int column = screen.column > kScreenColumns ? kScreenColumns : screen.column;
  int n = std::snprintf(restoreText[slot], sizeof restoreText[slot], "\x1b[0m\x1b[?25h\x1b[%d;%dH",
                        screen.row, column);
  restoreLength[slot] = n;
  restoreSlot = slot;
}

void paintNow(Console& console) {
  frameDue = 0;
  std::string frame = paintFrame(console.painter, console.screen);
  if (frame.empty()) return;
  writeOut(console, frame.data(), frame.size());
  noteRestorePoint(console.screen);
}

void afterOutput(Console& console) {
  if (console.kind == ConsoleKind::Terminal && frameDue) paintNow(console);
}

void streamEndLine(Console& console) {
  console.pending += "\r\n";
  console.streamColumn = 1;
  if (console.pending.size() >= kStreamChunk) flushPending(console);
}

// The redirected stream follows the same fit and wrap rules, on its own column. It may end
// up on a terminal after all (through a pipe to a pager), so control bytes that a log's
// fields carry are written as "?".
void streamItem(Console& console, const char* data, size_t size) {
  size_t room = static_cast<size_t>(kScreenColumns - (console.streamColumn - 1));
  if (size > room && console.streamColumn != 1) streamEndLine(console);
  for (size_t i = 0; i < size; ++i) {
    if (console.streamColumn > kScreenColumns) streamEndLine(console);
    unsigned char c = static_cast<unsigned char>(data[i]);
    console.pending += c < 32 || c == 127 ? '?' : data[i];  // a log's control bytes stay inert
    ++console.streamColumn;
  }
  if (console.pending.size() >= kStreamChunk) flushPending(console);
}

void writeItem(Console& console, const Text& text) {
  writeCellItem(console.screen, text.data(), text.size());
  if (console.kind == ConsoleKind::Stream) streamItem(console, text.data(), text.size());
  afterOutput(console);
}

void setHandler(int sig, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void setFrameTimer(long microseconds) {
  itimerval timer{};
  timer.it_interval.tv_usec = microseconds;
  timer.it_value.tv_usec = microseconds;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

void openConsole(Console& console) {
  signal(SIGPIPE, SIG_IGN);  // a closed pipe on standard output must not end the run
  console.kind = isatty(console.outputFd) ? ConsoleKind::Terminal : ConsoleKind::Stream;
  if (console.kind != ConsoleKind::Terminal) return;
  setHandler(SIGALRM, onFrameTimer);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) setHandler(sig, onInterrupt);
  noteRestorePoint(console.screen);
  setFrameTimer(33000);
}

void finishConsole(Console& console) {
  if (console.kind == ConsoleKind::Terminal) {
    setFrameTimer(0);
    paintNow(console);
    console.pending += "\x1b[0m\x1b[?25h";
  }
  flushPending(console);
}

void showNow(Console& console) {
  if (console.kind == ConsoleKind::Terminal) paintNow(console);
  flushPending(console);
}

void clearScreen(Console& console) {
  clearCells(console.screen);
  afterOutput(console);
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
  endCellLine(console.screen);
  if (console.kind == ConsoleKind::Stream) streamEndLine(console);
  afterOutput(console);
}

}  // namespace quill
