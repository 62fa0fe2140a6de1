#include "console/console.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "textio/number_text.h"

namespace quill {

namespace {

// Every byte as the redirected stream writes it: control bytes become "?".
constexpr std::array<unsigned char, 256> kStreamByte = [] {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b)
    table[static_cast<size_t>(b)] = b < 32 || b == 127 ? '?' : static_cast<unsigned char>(b);
  return table;
}();

volatile sig_atomic_t framePending = 0;

// What Ctrl-C writes before the program dies: attributes off, cursor shown and placed where
// the last frame left it. Two slots, so the handler never sees one half-written.
char restoreText[2][48];
volatile sig_atomic_t restoreLength[2] = {0, 0};
volatile sig_atomic_t restoreSlot = 0;

void onFrameTimer(int) { framePending = 1; }

void onInterrupt(int sig) {
  int slot = restoreSlot;
  if (restoreLength[slot] > 0) {
    ssize_t ignored =
        write(STDOUT_FILENO, restoreText[slot], static_cast<size_t>(restoreLength[slot]));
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
  writeOut(console, console.pending.data(), console.pendingSize);
  console.pendingSize = 0;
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
  framePending = 0;
  std::string frame = paintFrame(console.painter, console.screen);
  if (frame.empty()) return;
  writeOut(console, frame.data(), frame.size());
  noteRestorePoint(console.screen);
}

void afterOutput(Console& console) {
  if (console.kind == ConsoleKind::Terminal && framePending && console.holding == 0)
    paintNow(console);
}

// Room for n more bytes of the stream (at most a row's worth), writing out what is pending
// when the buffer is full.
char* streamRoom(Console& console, size_t n) {
  if (console.pendingSize + n > console.pending.size()) flushPending(console);
  char* at = console.pending.data() + console.pendingSize;
  console.pendingSize += n;
  return at;
}

void streamEndLine(Console& console) {
  char* out = streamRoom(console, 2);
  out[0] = '\r';
  out[1] = '\n';
  console.streamColumn = 1;
}

// The redirected stream follows the same fit and wrap rules, on its own column. It may end
// up on a terminal after all (through a pipe to a pager), so control bytes that a log's
// fields carry are written as "?".
void streamItem(Console& console, const char* data, size_t size) {
  size_t room = static_cast<size_t>(kScreenColumns - (console.streamColumn - 1));
  if (size > room && console.streamColumn != 1) streamEndLine(console);
  for (size_t i = 0; i < size;) {
    if (console.streamColumn > kScreenColumns) streamEndLine(console);
    size_t n = std::min(size - i, static_cast<size_t>(kScreenColumns + 1 - console.streamColumn));
    char* out = streamRoom(console, n);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(data + i);
    bool control = false;
    for (size_t k = 0; k < n; ++k) control |= in[k] < 32 || in[k] == 127;
    std::memcpy(out, in, n);
    if (control)  // a log's control bytes stay inert
      for (size_t k = 0; k < n; ++k) out[k] = static_cast<char>(kStreamByte[in[k]]);
    console.streamColumn += static_cast<int>(n);
    i += n;
  }
}

// A redirected console keeps only its stream: nothing ever shows its cells.
void writeItem(Console& console, const Text& text) {
  if (console.kind == ConsoleKind::Discard) return;
  if (console.kind == ConsoleKind::Stream) {
    streamItem(console, text.data(), text.size());
    return;
  }
  writeCellItem(console.screen, text.data(), text.size());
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

bool isNullDevice(int fd) {
  struct stat out, null;
  return fstat(fd, &out) == 0 && S_ISCHR(out.st_mode) && stat("/dev/null", &null) == 0 &&
         out.st_rdev == null.st_rdev;
}

}  // namespace

void openConsole(Console& console) {
  signal(SIGPIPE, SIG_IGN);  // a closed pipe on standard output must not end the run
  console.kind = isatty(console.outputFd)         ? ConsoleKind::Terminal
                 : isNullDevice(console.outputFd) ? ConsoleKind::Discard
                                                  : ConsoleKind::Stream;
  if (console.kind != ConsoleKind::Terminal) return;
  setHandler(SIGALRM, onFrameTimer);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous;
    // A signal the caller chose to ignore (a job started with nohup) stays ignored.
    if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    setHandler(sig, onInterrupt);
  }
  noteRestorePoint(console.screen);
  setFrameTimer(33000);
}

void finishConsole(Console& console) {
  if (console.kind == ConsoleKind::Terminal) {
    setFrameTimer(0);
    paintNow(console);
    const char reset[] = "\x1b[0m\x1b[?25h";
    std::memcpy(streamRoom(console, sizeof reset - 1), reset, sizeof reset - 1);
  }
  flushPending(console);
}

bool frameDue(const Console& console) {
  return console.kind == ConsoleKind::Terminal && framePending != 0;
}

void holdFrames(Console& console) { ++console.holding; }

void releaseFrames(Console& console) {
  if (--console.holding == 0) afterOutput(console);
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
  if (console.kind == ConsoleKind::Discard) return;
  if (console.kind == ConsoleKind::Stream) {
    streamEndLine(console);
    return;
  }
  endCellLine(console.screen);
  afterOutput(console);
}

}  // namespace quill
