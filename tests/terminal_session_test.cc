// The terminal session inside the process: what it opens and installs it gives back, and a
// second session paints its own terminal.

#include "console/terminal_session.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "tests/test_support.h"

namespace quill::test {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGALRM};

size_t openDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

struct Pty {
  int master = -1, slave = -1;
  Pty() {
    winsize size{25, 80, 0, 0};
    openpty(&master, &slave, nullptr, nullptr, &size);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  std::string drain() const {
    std::string out;
    char buf[65536];
    while (readableWithin(master, 50)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
};

void onSignal(int) {}

// Two sessions one after the other on two terminals: each paints its own terminal only, and
// after each the process holds the descriptors and signal handling it had before.
TEST(TerminalSessionTest, EachSessionGivesBackWhatItTook) {
  for (int sig : kSignals) signal(sig, onSignal);
  Pty first, second;
  ASSERT_GE(first.master, 0);
  ASSERT_GE(second.master, 0);
  const size_t descriptors = openDescriptors();
  for (const Pty* pty : {&first, &second}) {
    Console console;
    console.outputFd = pty->slave;
    openConsole(console, false, Charset::Utf8);
    ASSERT_EQ(console.kind, ConsoleKind::Terminal);
    EXPECT_GT(openDescriptors(), descriptors) << "the session has no descriptor of its own";
    clearScreen(console);
    putText(console, pty == &first ? "FIRST" : "SECOND");
    finishConsole(console);
    EXPECT_EQ(openDescriptors(), descriptors);
    for (int sig : kSignals) {
      struct sigaction now {};
      sigaction(sig, nullptr, &now);
      EXPECT_EQ(now.sa_handler, onSignal) << strsignal(sig);
    }
  }
  const std::string onFirst = first.drain(), onSecond = second.drain();
  EXPECT_NE(onFirst.find("FIRST"), std::string::npos);
  EXPECT_EQ(onFirst.find("SECOND"), std::string::npos);
  EXPECT_NE(onSecond.find("SECOND"), std::string::npos);
  for (int sig : kSignals) signal(sig, SIG_DFL);
}

// On a terminal the kept display is written as frames come due, about thirty a second, and
// not at each of the many updates between two frames.
TEST(TerminalSessionTest, KeptDisplayJoinsTheFramesAsTheyComeDue) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  Console console;
  console.outputFd = pty.slave;
  openConsole(console, false, Charset::Utf8);
  ASSERT_EQ(console.kind, ConsoleKind::Terminal);
  int writes = 0;
  auto write = [](void* owner, Console& c, bool) {
    ++*static_cast<int*>(owner);
    putText(c, "KEPT");
  };
  keepDisplay(console, {write, &writes});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  long updates = 0;
  while (writes < 3 && std::chrono::steady_clock::now() < deadline) {
    displayUpdated(console);
    ++updates;
  }
  EXPECT_GE(writes, 3) << "no frame wrote the kept display";
  EXPECT_GT(updates, 100L * writes);
  forgetKeptDisplay(console);
  finishConsole(console);
  EXPECT_NE(pty.drain().find("KEPT"), std::string::npos);
}

}  // namespace
}  // namespace quill::test
