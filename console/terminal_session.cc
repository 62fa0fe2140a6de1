#include "console/terminal_session.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "console/redirected_stream.h"

namespace quill {

namespace {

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

void noteRestorePoint(const CellScreen& screen) {
  int slot = 1 - restoreSlot;
  int column = screen.column > kScreenColumns ? kScreenColumns : screen.column;
  int n = std::snprintf(restoreText[slot], sizeof restoreText[slot], "\x1b[0m\x1b[?25h\x1b[%d;%dH",
                        screen.row, column);
  restoreLength[slot] = n;
  restoreSlot = slot;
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

void startTerminalSession(Console& console) {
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

void endTerminalSession(Console& console) {
  setFrameTimer(0);
  paintFrameNow(console);
  const char reset[] = "\x1b[0m\x1b[?25h";
  std::memcpy(outputRoom(console, sizeof reset - 1), reset, sizeof reset - 1);
}

void paintFrameNow(Console& console) {
  framePending = 0;
  std::string frame = paintFrame(console.painter, console.screen);
  if (frame.empty()) return;
  writeOutput(console, frame.data(), frame.size());
  noteRestorePoint(console.screen);
}

void paintIfDue(Console& console) {
  if (console.kind == ConsoleKind::Terminal && framePending && console.holding == 0)
    paintFrameNow(console);
}

bool terminalFrameDue() { return framePending != 0; }

}  // namespace quill
