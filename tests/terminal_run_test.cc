// quill on a real terminal: painted through tmux and compared with the golden screens, and on a
// pseudo-terminal for what reaches the terminal byte by byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "console/cp437_glyphs.h"
#include "tests/test_support.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

bool haveTmux() { return std::system("command -v tmux > /dev/null 2>&1") == 0; }

std::string shellOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

char32_t nextCodePoint(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 0; k < extra && i < s.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

struct PaneCell {
  unsigned char character = ' ';
  int foreground = -1;  // PC colour number, -1 for the terminal's default
  int background = -1;
  bool blink = false;
};
using Pane = std::vector<std::vector<PaneCell>>;

// Reads tmux's capture (glyphs with SGR sequences) back into PC characters and colours.
Pane parseCapture(const std::string& capture, int rows, int columns) {
  static const int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::map<char32_t, unsigned char> byteOf;
  for (int b = 255; b >= 1; --b)
    byteOf[cp437CodePoint(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
  byteOf[U' '] = ' ';
  Pane pane;
  PaneCell pen;
  std::istringstream lines(capture);
  for (std::string line; std::getline(lines, line);) {
    std::vector<PaneCell> row;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        size_t end = line.find('m', i);
        std::istringstream params(line.substr(i + 2, end - i - 2));
        for (std::string p; std::getline(params, p, ';');) {
          int v = p.empty() ? 0 : std::stoi(p);
          if (v == 0)
            pen = PaneCell{};
          else if (v == 5)
            pen.blink = true;
          else if (v >= 30 && v <= 37)
            pen.foreground = kPcOfAnsi[v - 30];
          else if (v >= 90 && v <= 97)
            pen.foreground = kPcOfAnsi[v - 90] + 8;
          else if (v >= 40 && v <= 47)
            pen.background = kPcOfAnsi[v - 40];
          else if (v == 39)
            pen.foreground = -1;
          else if (v == 49)
            pen.background = -1;
        }
        i = end + 1;
        continue;
      }
      PaneCell cell = pen;
      char32_t cp = nextCodePoint(line, i);
      cell.character = byteOf.count(cp) ? byteOf[cp] : '?';
      row.push_back(cell);
    }
    row.resize(static_cast<size_t>(columns));
    pane.push_back(row);
  }
  pane.resize(static_cast<size_t>(rows), std::vector<PaneCell>(static_cast<size_t>(columns)));
  return pane;
}

// A tmux server of the test's own, killed with its panes when the test ends.
struct Tmux {
  std::string command;
  explicit Tmux(const std::string& name)
      : command("env LC_ALL=C.UTF-8 tmux -u -L quill-test-" + std::to_string(getpid()) + "-" +
                name + " -f /dev/null ") {}
  ~Tmux() { std::system((command + "kill-server 2> /dev/null").c_str()); }
  int run(const std::string& args) const { return std::system((command + args).c_str()); }
  std::string output(const std::string& args) const { return shellOutput(command + args); }
  // A detached session of one pane of that size running a shell command line.
  bool start(int columns, int rows, const std::string& line) const {
    return run("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
               " \"" + line + "\"") == 0;
  }
  bool waitFor(const std::string& channel) const {
    return std::system(("timeout " + std::to_string(kDeadlineSeconds) + " " + command +
                        "wait-for " + channel)
                           .c_str()) == 0;
  }
  bool keys(const std::string& args) const { return run("send-keys " + args) == 0; }
  std::string text() const { return output("capture-pane -p"); }
  // The device name of the pane's terminal.
  std::string paneTty() const {
    std::string tty = output("display -p '#{pane_tty}'");
    return tty.substr(0, tty.find('\n'));
  }
  // Waits at most 30 seconds until the pane's text holds the text.
  bool waitForText(const std::string& wanted) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
    while (text().find(wanted) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // Resizes the window and waits (at most 30 seconds) until the pane's terminal has the size,
  // so that the program in it has been told.
  bool resize(int columns, int rows) const {
    if (run("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows)) != 0)
      return false;
    int fd = open(paneTty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
    winsize size{};
    while ((ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col != columns || size.ws_row != rows) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    close(fd);
    return size.ws_col == columns && size.ws_row == rows;
  }
};

// The shell line that runs quill in dir, notes its status and says "done" to the test.
std::string quillLine(const Tmux& tmux, const std::string& dir, const std::string& before = "") {
  // Standard error goes to a file: on a terminal its lines would follow the screen.
  return before + "cd '" + dir + "' && '" QUILL_BINARY "' 2> /dev/null; echo \\$? > '" + dir +
         "/.status'; " + tmux.command + "wait-for -S done; sleep 60";
}

// The pane holds the window's part of the golden screen: every visible cell's character and
// colours, blanks beyond the 80x25 screen, the cursor inside the window.
void expectPaneShowsGolden(const Tmux& tmux, const std::string& caseDir, int columns, int rows) {
  auto pane = parseCapture(tmux.output("capture-pane -p -e -N"), rows, columns);
  std::istringstream golden(readFile(caseDir + "/screen.txt"));
  std::vector<std::string> glyphRows(25), attrRows(25);
  for (auto& r : glyphRows) std::getline(golden, r);
  for (auto& r : attrRows) std::getline(golden, r);
  std::string cursorLine;
  std::getline(golden, cursorLine);
  for (int r = 0; r < rows; ++r) {
    std::string expectedGlyphs = r < 25 ? glyphRows[static_cast<size_t>(r)] : "";
    size_t at = 0;
    for (int c = 0; c < columns; ++c) {
      const PaneCell& cell = pane[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if (r >= 25 || c >= 80) {
        ASSERT_EQ(cell.character, ' ') << "row " << r + 1 << " col " << c + 1;
        continue;
      }
      char32_t cp = nextCodePoint(expectedGlyphs, at);
      ASSERT_EQ(static_cast<std::uint32_t>(cp437CodePoint(cell.character)),
                static_cast<std::uint32_t>(cp))
          << "row " << r + 1 << " col " << c + 1;
      if (cell.character == ' ') continue;  // a blank's colour cannot be seen
      int attribute = std::stoi(
          attrRows[static_cast<size_t>(r)].substr(static_cast<size_t>(c) * 2, 2), nullptr, 16);
      EXPECT_EQ(cell.foreground, attribute & 15) << "row " << r + 1 << " col " << c + 1;
      EXPECT_EQ(cell.background, (attribute >> 4) & 7) << "row " << r + 1 << " col " << c + 1;
      EXPECT_EQ(cell.blink, (attribute & 128) != 0) << "row " << r + 1 << " col " << c + 1;
    }
  }
  int row, column;
  std::sscanf(cursorLine.c_str(), "cursor %d %d", &row, &column);
  EXPECT_EQ(tmux.output("display -p '#{cursor_y} #{cursor_x} #{cursor_flag}'"),
            std::to_string(std::min(row, rows) - 1) + " " +
                std::to_string(std::min({column, 80, columns}) - 1) + " 1\n");
}

struct Window {
  int columns, rows;
};
void PrintTo(const Window& w, std::ostream* out) { *out << w.columns << "x" << w.rows; }

class TerminalRun : public ::testing::TestWithParam<std::tuple<std::string, Window>> {};

// In a window of any size the pane after the run holds the window's part of the golden
// screen, and nothing ever scrolled.
TEST_P(TerminalRun, PaneShowsTheGoldenScreen) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  const auto& [board, window] = GetParam();
  const std::string caseDir = std::string(QUILL_GOLDEN_DIR) + "/" + board;
  ScratchDir scratch;
  copyFiles(caseDir + "/board", scratch.path);
  Tmux tmux(board + std::to_string(window.columns) + "x" + std::to_string(window.rows));
  ASSERT_TRUE(tmux.start(window.columns, window.rows, quillLine(tmux, scratch.path)));
  ASSERT_TRUE(tmux.waitFor("done"));
  expectPaneShowsGolden(tmux, caseDir, window.columns, window.rows);
  EXPECT_EQ(tmux.output("display -p '#{history_size}'"), "0\n");
  EXPECT_EQ(readFile(caseDir + "/status.txt"), readFile(scratch.path + "/.status"));
}

INSTANTIATE_TEST_SUITE_P(
    Boards, TerminalRun,
    ::testing::Combine(::testing::Values("river_city", "odd_parameters", "missing_parameter_file",
                                         "downloads_blank_line"),
                       ::testing::Values(Window{80, 25}, Window{80, 24}, Window{100, 30},
                                         Window{60, 20}, Window{40, 10}, Window{132, 43})),
    [](const auto& info) {
      const Window& w = std::get<1>(info.param);
      return std::get<0>(info.param) + "_" + std::to_string(w.columns) + "x" +
             std::to_string(w.rows);
    });

// The river_city board with its upload log a FIFO that the test writes, line by line.
struct FifoBoard {
  ScratchDir scratch;
  std::vector<std::string> lines;  // the upload log's records, each with its CR LF
  int log = -1;
  std::string caseDir = std::string(QUILL_GOLDEN_DIR) + "/river_city";
  FifoBoard() {
    copyFiles(caseDir + "/board", scratch.path);
    std::string up = readFile(scratch.file("UPLOAD.WHO"));
    for (size_t at = 0; at < up.size();) {
      size_t end = up.find('\n', at);
      end = end == std::string::npos ? up.size() : end + 1;
      lines.push_back(up.substr(at, end - at));
      at = end;
    }
    std::filesystem::remove(scratch.file("UPLOAD.WHO"));
    mkfifo(scratch.file("UPLOAD.WHO").c_str(), 0600);
  }
  ~FifoBoard() { closeLog(); }
  bool open() { return (log = openFifoForWriting(scratch.file("UPLOAD.WHO"))) >= 0; }
  // Writes records [from, to) of the log.
  bool write(size_t from, size_t to) {
    for (size_t i = from; i < to && i < lines.size(); ++i)
      if (::write(log, lines[i].data(), lines[i].size()) != static_cast<ssize_t>(lines[i].size()))
        return false;
    return true;
  }
  void closeLog() {
    if (log >= 0) close(log);
    log = -1;
  }
  // Opens the log, writes its first three records and waits until the pane shows the third:
  // quill is in the middle of the uploads pass.
  bool startPass(const Tmux& tmux) {
    return open() && write(0, 3) && tmux.waitForText("QMODEM.ZIP");
  }
  // Writes the rest of the log from record `from` and ends it.
  bool finishLog(size_t from) {
    bool written = write(from, lines.size());
    closeLog();
    return written;
  }
  std::string status() const { return readFile(scratch.file(".status")); }
};

// Shrunk and grown back in the middle of a pass: the final pane is the whole golden screen,
// with no cell left over from the small window.
TEST(TerminalWindowTest, ResizedMidRunEndsOnTheWholeScreen) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  FifoBoard board;
  Tmux tmux("resize");
  ASSERT_TRUE(tmux.start(80, 25, quillLine(tmux, board.scratch.path)));
  ASSERT_TRUE(board.startPass(tmux));
  ASSERT_TRUE(tmux.resize(70, 20));
  ASSERT_TRUE(board.write(3, 8));
  ASSERT_TRUE(tmux.waitForText("MAIL.ARC"));
  ASSERT_TRUE(tmux.resize(80, 25));
  ASSERT_TRUE(board.finishLog(8));
  ASSERT_TRUE(tmux.waitFor("done"));
  expectPaneShowsGolden(tmux, board.caseDir, 80, 25);
  EXPECT_EQ(board.status(), "0\n");
}

// Keys typed in the middle of a run, Enter among them, are not echoed: the final pane is the
// golden screen and nothing scrolled.
TEST(TerminalWindowTest, TypedKeysDoNotReachTheScreen) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  FifoBoard board;
  Tmux tmux("keys");
  ASSERT_TRUE(tmux.start(80, 25, quillLine(tmux, board.scratch.path)));
  ASSERT_TRUE(board.startPass(tmux));
  std::string enters;
  for (int i = 0; i < 30; ++i) enters += " Enter";
  ASSERT_TRUE(tmux.keys("-l 'typed keys'"));
  ASSERT_TRUE(tmux.keys(enters));
  // The run goes on only once the terminal has the keys (tmux sends them in its own time).
  int terminal = open(tmux.paneTty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(terminal, 0);
  int waiting = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
  while ((ioctl(terminal, FIONREAD, &waiting) != 0 || waiting < 40) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  close(terminal);
  EXPECT_EQ(waiting, 40);
  ASSERT_TRUE(board.finishLog(3));
  ASSERT_TRUE(tmux.waitFor("done"));
  expectPaneShowsGolden(tmux, board.caseDir, 80, 25);
  EXPECT_EQ(tmux.output("display -p '#{history_size}'"), "0\n");
}

// Ctrl-Z in the middle of a run under an interactive shell: the shell's lines come in the
// terminal's own colours with the cursor shown; after fg the whole screen is painted again.
TEST(TerminalWindowTest, SuspendedAndResumed) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  FifoBoard board;
  Tmux tmux("suspend");
  ASSERT_TRUE(tmux.start(80, 25,
                         "env -i PATH=/usr/bin:/bin TERM=screen LC_ALL=C.UTF-8 PS1=PROMPT: "
                         "bash --norc --noprofile -i"));
  ASSERT_TRUE(tmux.waitForText("PROMPT:"));
  ASSERT_TRUE(
      tmux.keys("-l \"cd '" + board.scratch.path + "' && '" QUILL_BINARY "' 2> /dev/null\""));
  ASSERT_TRUE(tmux.keys("Enter"));
  ASSERT_TRUE(board.startPass(tmux));
  ASSERT_TRUE(tmux.keys("C-z"));
  ASSERT_TRUE(tmux.waitForText("Stopped"));
  ASSERT_TRUE(tmux.waitForText("PROMPT:"));

  // The shell's own text, the job line's "Stopped" and the prompt after it, is in the
  // terminal's default colours (the rest of those rows may still hold the painted screen).
  auto pane = parseCapture(tmux.output("capture-pane -p -e -N"), 25, 80);
  std::istringstream lines(tmux.text());
  int shellTexts = 0, row = 0;
  for (std::string line; std::getline(lines, line); ++row)
    for (const std::string text : {"Stopped", "PROMPT:"}) {
      size_t at = line.find(text);
      if (at == std::string::npos || (text[0] == 'P' && shellTexts == 0)) continue;
      ++shellTexts;
      for (size_t c = at; c < at + text.size(); ++c) {
        const PaneCell& cell = pane[static_cast<size_t>(row)][c];
        EXPECT_EQ(cell.foreground, -1) << text << " row " << row + 1;
        EXPECT_EQ(cell.background, -1) << text << " row " << row + 1;
        EXPECT_FALSE(cell.blink) << text << " row " << row + 1;
      }
    }
  EXPECT_EQ(shellTexts, 2);
  EXPECT_EQ(tmux.output("display -p '#{cursor_flag}'"), "1\n");

  ASSERT_TRUE(tmux.keys("-l \"fg; " + tmux.command + "wait-for -S done; sleep 60\""));
  ASSERT_TRUE(tmux.keys("Enter"));
  ASSERT_TRUE(board.finishLog(3));
  ASSERT_TRUE(tmux.waitFor("done"));
  expectPaneShowsGolden(tmux, board.caseDir, 80, 25);
}

// The terminal stopped by Ctrl-S before the run starts: the count goes on and every output is
// written while the terminal takes nothing; only the last frame waits, and after Ctrl-Q the
// pane is the golden screen.
TEST(TerminalWindowTest, StoppedTerminalDoesNotHoldUpTheCount) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string caseDir = std::string(QUILL_GOLDEN_DIR) + "/river_city";
  ScratchDir scratch;
  copyFiles(caseDir + "/board", scratch.path);
  Tmux tmux("stopped");
  ASSERT_TRUE(tmux.start(80, 25, quillLine(tmux, scratch.path, tmux.command + "wait-for go; ")));
  const std::string paneTty = tmux.paneTty();
  ASSERT_TRUE(tmux.keys("C-s"));
  // The terminal has stopped once it takes nothing more (an invisible reset is the probe).
  int probe = open(paneTty.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
  ASSERT_GE(probe, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
  while (write(probe, "\x1b[0m", 4) > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(errno, EAGAIN);
  close(probe);
  ASSERT_EQ(tmux.run("wait-for -S go"), 0);

  const auto expected = folderContents(caseDir + "/expected");
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
  auto outputsWritten = [&] {
    for (const auto& [name, bytes] : expected)
      if (!fileExists(scratch.file(name)) || readFile(scratch.file(name)) != bytes) return false;
    return true;
  };
  while (!outputsWritten() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(outputsWritten());
  EXPECT_FALSE(fileExists(scratch.file(".status")));  // the last frame waits for the terminal

  ASSERT_TRUE(tmux.keys("C-q"));
  ASSERT_TRUE(tmux.waitFor("done"));
  expectPaneShowsGolden(tmux, caseDir, 80, 25);
  EXPECT_EQ(readFile(scratch.file(".status")), "0\n");
}

// A child running quill in dir on a new pseudo-terminal of 80x25, with TERM set as given
// (unset for nullptr), in the locale LC_ALL names, and with the arguments; killed if it is
// still running when the test ends. The test holds a descriptor of its own on the terminal, to
// read the terminal's modes.
struct PtyRun {
  pid_t pid = -1;
  int master = -1;
  int terminal = -1;
  std::string output;
  explicit PtyRun(const std::string& dir, const char* term = "xterm",
                  const char* locale = "C.UTF-8", std::vector<std::string> args = {}) {
    winsize size{25, 80, 0, 0};
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      if (term)
        setenv("TERM", term, 1);
      else
        unsetenv("TERM");
      setenv("LC_ALL", locale, 1);
      rlimit noCore{0, 0};  // QUIT is one of the signals sent: no core file wherever they are on
      setrlimit(RLIMIT_CORE, &noCore);
      std::vector<char*> argv{const_cast<char*>(QUILL_BINARY)};
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      if (chdir(dir.c_str()) == 0) execv(QUILL_BINARY, argv.data());
      _exit(127);
    }
    if (pid > 0) terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~PtyRun() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (terminal >= 0) close(terminal);
    if (master >= 0) close(master);
  }
  bool readSome(int milliseconds) {
    char buf[65536];
    if (!readableWithin(master, milliseconds)) return false;
    ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) output.append(buf, static_cast<size_t>(n));
    return n > 0;
  }
  // Reads what the terminal receives until the text appears; false when it does not within
  // 30 seconds.
  bool readUntil(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
    while (output.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      readSome(20);
    }
    return true;
  }
  // Reads until the child ends (at most 30 seconds), then what it left; its wait status, or
  // -1 when it did not end.
  int finish() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      readSome(20);
    }
    pid = -1;
    while (readSome(0)) {
    }
    return status;
  }
  bool echoing() const {
    termios modes{};
    return tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
  }
};

// Every escape sequence on the terminal is one of the painter's own; no other control byte
// arrives, whatever control bytes the logs' fields hold.
TEST(TerminalSafetyTest, NoControlByteFromALogReachesTheTerminal) {
  ScratchDir scratch;
  copyFiles(std::string(QUILL_GOLDEN_DIR) + "/odd_parameters/board", scratch.path);
  PtyRun run(scratch.path);
  ASSERT_GT(run.pid, 0);
  int status = run.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string& out = run.output;
  ASSERT_FALSE(out.empty());
  for (size_t i = 0; i < out.size();) {
    if (out[i] == '\x1b') {
      // CSI with digits and semicolons (and the ? of cursor showing), ended by H, J, h, l or m.
      ASSERT_LT(i + 1, out.size());
      ASSERT_EQ(out[i + 1], '[') << "at " << i;
      size_t j = i + 2;
      while (j < out.size() &&
             (isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';' || out[j] == '?'))
        ++j;
      ASSERT_LT(j, out.size());
      ASSERT_NE(std::string("HJhlm").find(out[j]), std::string::npos)
          << "sequence ending " << out[j];
      i = j + 1;
      continue;
    }
    char32_t cp = nextCodePoint(out, i);
    ASSERT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        << "control U+" << std::hex << static_cast<std::uint32_t>(cp) << " at " << i;
  }
  EXPECT_NE(out.find("\u2190"), std::string::npos);  // ESC in a field showed as its glyph
  EXPECT_TRUE(out.ends_with("\x1b[0m\x1b[?25h"));    // the shell gets plain attributes back
}

// Echo is off while quill paints, and every way out gives the terminal back: the modes as
// they were, attributes off and the cursor shown (placed where the last frame left it when a
// signal ends the run in the middle of a pass).
TEST(TerminalSafetyTest, EveryWayOutGivesTheTerminalBack) {
  for (int sig : {0, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig == 0 ? std::string("the end of the run") : strsignal(sig));
    ScratchDir scratch;
    writeFile(scratch.file("QUILL.DEF"), defFile());
    writeFile(scratch.file("DOWN.WHO"), "");
    ASSERT_EQ(mkfifo(scratch.file("UP.WHO").c_str(), 0600), 0);
    PtyRun run(scratch.path);
    ASSERT_GT(run.pid, 0);
    int log = openFifoForWriting(scratch.file("UP.WHO"));
    ASSERT_GE(log, 0);
    struct CloseLog {
      int fd;
      ~CloseLog() {
        if (fd >= 0) close(fd);
      }
    } closeLog{log};
    std::string record = logRecord("A.ZIP", "100", "ANN", "03-03-1992");
    ASSERT_EQ(write(log, record.data(), record.size()), static_cast<ssize_t>(record.size()));
    ASSERT_TRUE(run.readUntil("RECORD:"));  // the pass is showing its first record
    EXPECT_FALSE(run.echoing());
    if (sig == 0) {
      close(log);
      closeLog.fd = -1;
    } else {
      kill(run.pid, sig);
    }
    int status = run.finish();
    if (sig == 0) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_TRUE(run.output.ends_with("\x1b[0m\x1b[?25h"));
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), sig);
      std::string tail = run.output.substr(run.output.rfind("\x1b[0m"));
      EXPECT_TRUE(tail.starts_with("\x1b[0m\x1b[?25h\x1b[")) << tail;
      EXPECT_TRUE(tail.ends_with("H")) << tail;
    }
    EXPECT_TRUE(run.echoing());
  }
}

// The state letter of a process in /proc (R, S, T, ...), or 0 when it is gone.
char processState(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() ? 0 : stat[paren + 2];
}

// Ctrl-Z and fg under job control: quill in a process group of its own in the foreground of a
// new terminal, its session leader standing by as a shell does, so that SIGTSTP really stops
// it. Stopped, the terminal has its echo back; resumed, quill switches echo off again.
TEST(TerminalSafetyTest, EchoIsOffAgainAfterFg) {
  ScratchDir scratch;
  writeFile(scratch.file("QUILL.DEF"), defFile());
  writeFile(scratch.file("DOWN.WHO"), "");
  ASSERT_EQ(mkfifo(scratch.file("UP.WHO").c_str(), 0600), 0);
  int pids[2];
  ASSERT_EQ(pipe(pids), 0);
  int master = -1;
  winsize size{25, 80, 0, 0};
  pid_t leader = forkpty(&master, nullptr, nullptr, &size);
  if (leader == 0) {
    close(pids[0]);
    setenv("TERM", "xterm", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    pid_t quill = fork();
    if (quill == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(STDIN_FILENO, getpgrp());  // in the foreground before it starts
      signal(SIGTTOU, SIG_DFL);
      if (chdir(scratch.path.c_str()) == 0) execl(QUILL_BINARY, QUILL_BINARY, nullptr);
      _exit(127);
    }
    setpgid(quill, quill);
    ssize_t ignored = write(pids[1], &quill, sizeof quill);
    (void)ignored;
    int status = 0;
    waitpid(quill, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
  }
  close(pids[1]);
  ASSERT_GT(leader, 0);
  pid_t quill = -1;
  ASSERT_EQ(read(pids[0], &quill, sizeof quill), static_cast<ssize_t>(sizeof quill));
  close(pids[0]);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  std::string output;
  auto drain = [&] {
    char buf[65536];
    while (readableWithin(master, 5)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      output.append(buf, static_cast<size_t>(n));
    }
  };
  auto echoing = [&] {
    termios modes{};
    return tcgetattr(terminal, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
  };
  auto within = [&](const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      drain();
    }
    return true;
  };
  struct Cleanup {
    pid_t leader, quill;
    int master, terminal;
    ~Cleanup() {
      if (quill > 0) kill(quill, SIGKILL);
      if (leader > 0) {
        kill(leader, SIGKILL);
        waitpid(leader, nullptr, 0);
      }
      close(terminal);
      close(master);
    }
  } cleanup{leader, quill, master, terminal};
  int log = openFifoForWriting(scratch.file("UP.WHO"));
  ASSERT_GE(log, 0);
  const std::string record = logRecord("A.ZIP", "100", "ANN", "03-03-1992");
  ASSERT_EQ(write(log, record.data(), record.size()), static_cast<ssize_t>(record.size()));
  ASSERT_TRUE(within([&] { return output.find("RECORD:") != std::string::npos; }));
  EXPECT_FALSE(echoing());

  ASSERT_EQ(kill(quill, SIGTSTP), 0);
  ASSERT_TRUE(within([&] { return processState(quill) == 'T'; })) << "quill did not stop";
  EXPECT_TRUE(echoing()) << "the stopped run kept the terminal's echo off";
  ASSERT_EQ(kill(quill, SIGCONT), 0);
  EXPECT_TRUE(within([&] { return !echoing(); })) << "the resumed run left echo on";

  close(log);
  int status = 0;
  ASSERT_TRUE(within([&] { return waitpid(leader, &status, WNOHANG) == leader; }));
  cleanup.leader = -1;  // reaped, and quill with it
  cleanup.quill = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(echoing());
}

// The lines of a text with CR LF line ends.
std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The stream's text on a terminal: the bytes from 127 up as glyphs of the character set.
std::string asGlyphs(const std::string& stream, Charset charset) {
  std::string out;
  for (char c : stream) {
    unsigned char b = static_cast<unsigned char>(c);
    out += c == '\n' ? std::string("\r\n")  // the terminal's own line-feed handling
           : b < 127 ? std::string(1, c)
                     : cp437Glyph(b, charset);
  }
  return out;
}

// Whether shown is the stream's text with some records' display blocks (a "RECORD:" line and
// the three after it) left out, but never the last record of a pass: a person reads the same
// text, ending as the stream does.
::testing::AssertionResult showsTheStreamsText(const std::string& shown,
                                               const std::string& stream) {
  const auto got = crlfLines(shown), want = crlfLines(stream);
  size_t g = 0, w = 0;
  while (w < want.size()) {
    if (g < got.size() && got[g] == want[w]) {
      ++g, ++w;
      continue;
    }
    if (want[w].rfind("RECORD:", 0) != 0 || w + 4 >= want.size())
      return ::testing::AssertionFailure() << "line " << w + 1 << " of the stream: " << want[w];
    if (want[w + 4].rfind("RECORD:", 0) != 0)
      return ::testing::AssertionFailure() << "the last record of a pass is left out: " << want[w];
    w += 4;
  }
  if (g != got.size()) return ::testing::AssertionFailure() << "more lines than the stream";
  return ::testing::AssertionSuccess();
}

// A terminal that cannot place a cursor (TERM=dumb, or no TERM) gets the redirected stream:
// no escape sequence, control bytes as "?", the bytes from 127 up as their CP437 glyphs, and
// of the records only about ten a second, each pass's last one always.
TEST(TerminalSafetyTest, CursorlessTerminalGetsTheStream) {
  for (const char* term : {"dumb", static_cast<const char*>(nullptr)}) {
    for (std::string board : {"river_city", "odd_parameters"}) {
      SCOPED_TRACE(board + (term ? " TERM=dumb" : " no TERM"));
      const std::string caseDir = std::string(QUILL_GOLDEN_DIR) + "/" + board;
      ScratchDir scratch;
      copyFiles(caseDir + "/board", scratch.path);
      PtyRun run(scratch.path, term);
      ASSERT_GT(run.pid, 0);
      int status = run.finish();
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(std::to_string(WEXITSTATUS(status)) + "\n", readFile(caseDir + "/status.txt"));
      EXPECT_TRUE(showsTheStreamsText(run.output,
                                      asGlyphs(readFile(caseDir + "/stdout.txt"), Charset::Utf8)));
      EXPECT_TRUE(run.echoing());
    }
  }
}

// On a big board a cursorless terminal gets a few record lines a second, not every record,
// and still the text of the stream to its end.
TEST(TerminalSafetyTest, CursorlessTerminalGetsAboutTenRecordsASecond) {
  ScratchDir scratch, outside;
  std::string up;
  for (int i = 0; i < 200000; ++i)
    up += logRecord("F" + std::to_string(i), "10", "U" + std::to_string(i % 300), "03-03-1992");
  writeBoard(scratch.path, up, logRecord("C.ZIP", "200", "BOB", "04-01-1992"));
  ASSERT_EQ(waitBinary(startBinary(scratch.path, {}, outside.file("stream"), "/dev/null")), 0);
  const auto start = std::chrono::steady_clock::now();
  PtyRun run(scratch.path, nullptr);
  ASSERT_GT(run.pid, 0);
  int status = run.finish();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  size_t records = 0;
  for (size_t at = 0; (at = run.output.find("RECORD:", at)) != std::string::npos; ++at) ++records;
  EXPECT_LE(records, 2 + static_cast<size_t>(12 * seconds + 2)) << seconds << " s";
  EXPECT_GE(records, 2u);
  EXPECT_TRUE(
      showsTheStreamsText(run.output, asGlyphs(readFile(outside.file("stream")), Charset::Utf8)));
}

// Under a locale that is not UTF-8 no byte above 127 reaches the terminal, painted or as the
// stream; --charset overrides the locale either way.
TEST(TerminalSafetyTest, TheLocaleDecidesTheGlyphs) {
  const std::string caseDir = std::string(QUILL_GOLDEN_DIR) + "/odd_parameters";
  const struct {
    const char* term;
    const char* locale;
    std::vector<std::string> args;
    bool utf8;
  } cases[] = {
      {"xterm", "C", {}, false},
      {"xterm", "POSIX", {}, false},
      {"xterm", "C.UTF-8", {"--charset=ascii"}, false},
      {"xterm", "C", {"--charset=utf-8"}, true},
      {"xterm", "C.UTF-8", {}, true},
      {"dumb", "C", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.locale + (c.args.empty() ? "" : " " + c.args[0]));
    ScratchDir scratch;
    copyFiles(caseDir + "/board", scratch.path);
    PtyRun run(scratch.path, c.term, c.locale, c.args);
    ASSERT_GT(run.pid, 0);
    int status = run.finish();
    ASSERT_TRUE(WIFEXITED(status));
    const bool high = std::any_of(run.output.begin(), run.output.end(),
                                  [](char b) { return static_cast<unsigned char>(b) > 127; });
    EXPECT_EQ(high, c.utf8);
    if (!c.utf8 && std::string(c.term) == "dumb") {
      EXPECT_TRUE(showsTheStreamsText(run.output,
                                      asGlyphs(readFile(caseDir + "/stdout.txt"), Charset::Ascii)));
    }
    if (!c.utf8 && std::string(c.term) == "xterm") {  // the rule line, as "=" in ASCII
      EXPECT_NE(run.output.find(std::string(60, '=')), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace quill::test
