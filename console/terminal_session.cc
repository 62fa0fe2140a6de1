#include "console/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "console/redirected_stream.h"
#include "textio/signal_scope.h"

namespace quill {

// The only state outside the session: what the signal handlers set or reach. The frame timer's
// flag is read inline by every update of the kept display.
volatile sig_atomic_t framePending = 0;

namespace {

// Set by the handlers, acted on by the painter at its next frame.
volatile sig_atomic_t windowChanged = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t carryDelivered = 0;  // the suspend handler wrote the painter's carry

// Where a handler writes (the session's descriptor, else the output) and where it sets the
// terminal's modes back; -1 outside a session.
volatile sig_atomic_t handlerWriteFd = -1;
volatile sig_atomic_t handlerModesFd = -1;

// The terminal modes found at the start (or at the last resume), while echo is switched off;
// a handler sets them back.
termios savedModes;
volatile sig_atomic_t modesTaken = 0;

// What a signal writes before the program dies or stops: the rest of a frame's cut piece,
// attributes off, cursor shown and placed where the last frame left it. Two slots, so the
// handler never sees one half-written.
char restoreText[2][192];
volatile sig_atomic_t restoreLength[2] = {0, 0};
volatile sig_atomic_t restoreSlot = 0;

// The signals the session handles itself; the ending ones reach it through its cleanup.
constexpr int kSessionSignals[] = {SIGTSTP, SIGCONT, SIGWINCH, SIGALRM};

// The signals whose handlers write to the terminal (the ending ones and SIGTSTP) are held back
// while a frame is made and sent.
using SignalGuard = EndingSignalsHeld;

// Writes all of a text from a handler: on quill's own descriptor it waits at most about a second
// for a terminal that does not take it.
void writeFromHandler(const char* data, size_t size) {
  const int fd = handlerWriteFd;
  if (fd < 0) return;
  for (int waits = 0; size > 0 && waits < 10;) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, 100);
      ++waits;
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

// Async-signal-safe: the terminal as the user had it.
void giveBackTerminal() {
  int slot = restoreSlot;
  if (restoreLength[slot] > 0)
    writeFromHandler(restoreText[slot], static_cast<size_t>(restoreLength[slot]));
  if (modesTaken && handlerModesFd >= 0) {
    tcsetattr(handlerModesFd, TCSANOW, &savedModes);
    modesTaken = 0;
  }
}

void onFrameTimer(int) { framePending = 1; }
void onWindowChange(int) { windowChanged = 1; }
void onResume(int) { resumed = 1; }

// Ctrl-Z: the terminal given back, then the stop itself; on the way out again the painter is
// told to take the terminal and paint everything.
void onSuspend(int) {
  const int savedErrno = errno;
  giveBackTerminal();
  carryDelivered = 1;
  deliverDefault(SIGTSTP);  // stops here until SIGCONT (a group without a shell does not stop)
  takeSignal(SIGTSTP, onSuspend);
  resumed = 1;
  errno = savedErrno;
}

void noteRestorePoint(const TerminalPainter& painter, const CellScreen& screen,
                      const std::string& carry) {
  int slot = 1 - restoreSlot;
  const auto [row, column] = windowCursor(painter, screen);
  char tail[48];
  int n = std::snprintf(tail, sizeof tail, "\x1b[0m\x1b[?25h\x1b[%d;%dH", row, column);
  size_t length = 0;
  if (carry.size() + static_cast<size_t>(n) <= sizeof restoreText[slot]) {
    std::memcpy(restoreText[slot], carry.data(), carry.size());
    length = carry.size();
  }
  std::memcpy(restoreText[slot] + length, tail, static_cast<size_t>(n));
  restoreLength[slot] = static_cast<sig_atomic_t>(length + static_cast<size_t>(n));
  restoreSlot = slot;
}

void setFrameTimer(long microseconds) {
  itimerval timer{};
  timer.it_interval.tv_usec = microseconds;
  timer.it_value.tv_usec = microseconds;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

void readWindowSize(TerminalPainter& painter, int outputFd) {
  winsize size{};
  if (ioctl(outputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    painter.windowRows = size.ws_row;
    painter.windowColumns = size.ws_col;
  } else {
    painter.windowRows = kScreenRows;
    painter.windowColumns = kScreenColumns;
  }
}

// Keys typed during the run are not echoed into the picture. A run in the background leaves
// the modes alone: changing them would stop it (SIGTTOU), and the keys are not its own.
void takeTerminal(int outputFd) {
  if (modesTaken || tcgetpgrp(outputFd) != getpgrp()) return;
  termios modes;
  if (tcgetattr(outputFd, &modes) != 0) return;
  savedModes = modes;
  modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
  if (tcsetattr(outputFd, TCSANOW, &modes) == 0) modesTaken = 1;
}

int openOwnLink(int fd) {
  const char* name = ttyname(fd);
  if (!name) return -1;
  int own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat a, b;
  if (own >= 0 && (fstat(own, &a) != 0 || fstat(fd, &b) != 0 || a.st_rdev != b.st_rdev)) {
    close(own);  // the name leads to another terminal
    own = -1;
  }
  return own;
}

// The suspend handler wrote the painter's carry: the terminal has it.
void dropDeliveredCarry(TerminalPainter& painter) {
  if (!carryDelivered) return;
  carryDelivered = 0;
  painter.carry.clear();
}

// Acts on what the handlers noted: a carry the terminal has had, a resume, a new window size.
void applySignals(Console& console) {
  TerminalPainter& painter = console.painter;
  bool repaint = false;
  dropDeliveredCarry(painter);
  const int outputFd = console.session.outputFd;
  if (resumed) {
    resumed = 0;
    takeTerminal(outputFd);
    readWindowSize(painter, outputFd);  // the window may have changed while it was stopped
    repaint = true;
  }
  if (windowChanged) {
    windowChanged = 0;
    readWindowSize(painter, outputFd);
    repaint = true;
  }
  if (repaint) repaintEverything(painter);
}

// Writes a frame; with `wait`, until the terminal has taken it all, else as much as it takes
// now. Signals are held back except while waiting, with the restore text up to date.
void sendFrame(Console& console, bool wait) {
  framePending = 0;
  if (console.outputFailed) return;
  SignalGuard guard;
  applySignals(console);
  TerminalPainter& painter = console.painter;
  std::string frame = paintFrame(painter, console.screen);
  const TerminalSession& session = console.session;
  const int fd = session.linkFd >= 0 ? session.linkFd : session.outputFd;
  size_t sent = 0;
  while (sent < frame.size()) {
    ssize_t n = write(fd, frame.data() + sent, frame.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (!(n < 0 && errno == EAGAIN)) {
      console.outputFailed = true;  // the screen is not a file: losing it never stops the run
      return;
    }
    if (!wait) break;
    noteRestorePoint(painter, console.screen, cutRemainder(painter, frame, sent));
    sigset_t none;
    sigemptyset(&none);
    pollfd ready{fd, POLLOUT, 0};
    ppoll(&ready, 1, nullptr, &none);  // the only place a guarded signal can arrive
    if (carryDelivered) break;         // a suspend finished the cut piece: paint anew
  }
  frameCut(painter, frame, sent);
  dropDeliveredCarry(painter);
  noteRestorePoint(painter, console.screen, painter.carry);
}

}  // namespace

void startTerminalSession(Console& console) {
  TerminalSession& session = console.session;
  session.outputFd = console.outputFd;
  session.linkFd = openOwnLink(session.outputFd);
  session.active = true;
  console.painter.charset = console.charset;
  {
    SignalGuard guard;
    handlerWriteFd = session.linkFd >= 0 ? session.linkFd : session.outputFd;
    handlerModesFd = session.outputFd;
  }
  takeSignal(SIGALRM, onFrameTimer);
  takeSignal(SIGWINCH, onWindowChange);
  takeSignal(SIGCONT, onResume);
  addEndingCleanup(giveBackTerminal);  // a signal the caller chose to ignore stays ignored
  struct sigaction suspend {};
  sigaction(SIGTSTP, nullptr, &suspend);
  if (suspend.sa_handler != SIG_IGN) takeSignal(SIGTSTP, onSuspend);
  {
    SignalGuard guard;
    readWindowSize(console.painter, session.outputFd);
    takeTerminal(session.outputFd);
    noteRestorePoint(console.painter, console.screen, console.painter.carry);
  }
  setFrameTimer(33000);
}

void endTerminalSession(Console& console) {
  TerminalSession& session = console.session;
  if (!session.active) return;
  setFrameTimer(0);
  do sendFrame(console, true);
  while (!console.outputFailed && (painterBehind(console.painter) || resumed || windowChanged));
  {
    SignalGuard guard;
    const char reset[] = "\x1b[0m\x1b[?25h";
    writeOutput(console, reset, sizeof reset - 1);
    if (modesTaken) {
      tcsetattr(session.outputFd, TCSANOW, &savedModes);
      modesTaken = 0;
    }
    restoreLength[0] = 0;
    restoreLength[1] = 0;
    handlerWriteFd = -1;
    handlerModesFd = -1;
    removeEndingCleanup(giveBackTerminal);
    for (int sig : kSessionSignals) giveSignalBack(sig);
  }
  framePending = 0;
  if (session.linkFd >= 0) close(session.linkFd);
  session.linkFd = -1;
  session.active = false;
}

void paintFrameNow(Console& console) { sendFrame(console, false); }

void paintIfDue(Console& console) {
  if (console.kind != ConsoleKind::Terminal || !framePending || console.holding > 0) return;
  writeKeptDisplay(console);  // the records kept since the last frame join it
  paintFrameNow(console);
}

bool showWhileWaitingFor(Console& console, int inputFd, int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    sendFrame(console, false);
    const int linkFd = console.session.linkFd;
    pollfd ready[2] = {{inputFd, POLLIN, 0}, {linkFd, POLLOUT, 0}};
    const bool behind = linkFd >= 0 && !console.outputFailed && painterBehind(console.painter);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    int n = poll(ready, behind ? 2 : 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (n > 0 && ready[0].revents != 0) return true;
    if (n < 0 && errno != EINTR) return false;
    if (Clock::now() >= deadline) return false;
  }
}

}  // namespace quill
