// quill on a real terminal: painted through tmux and compared with the golden screens, and on a
// pseudo-terminal for what reaches the terminal byte by byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// Reads tmux's capture (glyphs with SGR sequences) back into PC characters and colours.
std::vector<std::vector<PaneCell>> parseCapture(const std::string& capture) {
  static const int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::map<char32_t, unsigned char> byteOf;
  for (int b = 255; b >= 1; --b)
    byteOf[cp437CodePoint(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
  byteOf[U' '] = ' ';
  std::vector<std::vector<PaneCell>> rows;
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
    row.resize(80);
    rows.push_back(row);
  }
  rows.resize(25, std::vector<PaneCell>(80));
  return rows;
}

class TerminalRun : public ::testing::TestWithParam<std::string> {};

// The pane after the run holds the cell model's characters and colours, and the cursor.
TEST_P(TerminalRun, PaneMatchesTheGoldenScreen) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string caseDir = std::string(QUILL_GOLDEN_DIR) + "/" + GetParam();
  ScratchDir scratch;
  copyFiles(caseDir + "/board", scratch.path);
  const std::string tmux =
      "tmux -L quill-test-" + std::to_string(getpid()) + "-" + GetParam() + " -f /dev/null ";
  // Standard error goes to a file: on a terminal its lines would follow the screen.
  std::string script = "cd '" + scratch.path +
                       "' && '" QUILL_BINARY "' 2> /dev/null; echo \\$? > '" + scratch.path +
                       "/.status'; " + tmux + "wait-for -S done; sleep 60";
  ASSERT_EQ(std::system((tmux + "new-session -d -x 80 -y 25 \"" + script + "\"").c_str()), 0);
  struct KillServer {
    std::string tmux;
    ~KillServer() { std::system((tmux + "kill-server 2> /dev/null").c_str()); }
  } killServer{tmux};
  ASSERT_EQ(std::system(("timeout 30 " + tmux + "wait-for done").c_str()), 0);
  std::string capture = shellOutput(tmux + "capture-pane -p -e -N");
  std::string cursor = shellOutput(tmux + "display -p '#{cursor_y} #{cursor_x}'");

  std::istringstream golden(readFile(caseDir + "/screen.txt"));
  std::vector<std::string> glyphRows(25), attrRows(25);
  for (auto& r : glyphRows) std::getline(golden, r);
  for (auto& r : attrRows) std::getline(golden, r);
  std::string cursorLine;
  std::getline(golden, cursorLine);
  auto pane = parseCapture(capture);
  for (int r = 0; r < 25; ++r) {
    std::string expectedGlyphs = glyphRows[static_cast<size_t>(r)];
    size_t at = 0;
    for (int c = 0; c < 80; ++c) {
      char32_t cp = nextCodePoint(expectedGlyphs, at);
      const PaneCell& cell = pane[static_cast<size_t>(r)][static_cast<size_t>(c)];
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
  EXPECT_EQ(cursor,
            std::to_string(row - 1) + " " + std::to_string(std::min(column, 80) - 1) + "\n");
  EXPECT_EQ(readFile(caseDir + "/status.txt"), readFile(scratch.path + "/.status"));
}

INSTANTIATE_TEST_SUITE_P(Boards, TerminalRun,
                         ::testing::Values("river_city", "odd_parameters", "missing_parameter_file",
                                           "downloads_blank_line"),
                         [](const auto& info) { return info.param; });

// A child running quill in dir on a new pseudo-terminal; killed if it is still running when
// the test ends.
struct PtyRun {
  pid_t pid = -1;
  int master = -1;
  std::string output;
  explicit PtyRun(const std::string& dir) {
    winsize size{25, 80, 0, 0};
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      if (chdir(dir.c_str()) == 0) execl(QUILL_BINARY, QUILL_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyRun() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }
  // Reads what the terminal receives until the child closes it or until the text appears;
  // false when neither happens within 30 seconds.
  bool readUntil(const std::string& text) {
    char buf[65536];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      if (!text.empty() && output.find(text) != std::string::npos) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readableWithin(master, static_cast<int>(left.count())))
        return false;
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return text.empty();
      output.append(buf, static_cast<size_t>(n));
    }
  }
  int wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
};

// Every escape sequence on the terminal is one of the painter's own; no other control byte
// arrives, whatever control bytes the logs' fields hold.
TEST(TerminalSafetyTest, NoControlByteFromALogReachesTheTerminal) {
  ScratchDir scratch;
  copyFiles(std::string(QUILL_GOLDEN_DIR) + "/odd_parameters/board", scratch.path);
  PtyRun run(scratch.path);
  ASSERT_GT(run.pid, 0);
  ASSERT_TRUE(run.readUntil(""));
  int status = run.wait();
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

// Ctrl-C in the middle of a pass: attributes off and cursor shown before the program dies.
TEST(TerminalSafetyTest, InterruptRestoresTheTerminal) {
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
    ~CloseLog() { close(fd); }
  } closeLog{log};
  std::string record = logRecord("A.ZIP", "100", "ANN", "03-03-1992");
  ASSERT_EQ(write(log, record.data(), record.size()), static_cast<ssize_t>(record.size()));
  ASSERT_TRUE(run.readUntil("RECORD:"));  // the pass is showing its first record
  kill(run.pid, SIGINT);
  ASSERT_TRUE(run.readUntil(""));
  int status = run.wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  std::string tail = run.output.substr(run.output.rfind("\x1b[0m"));
  EXPECT_TRUE(tail.starts_with("\x1b[0m\x1b[?25h\x1b[")) << tail;
  EXPECT_TRUE(tail.ends_with("H")) << tail;
}

}  // namespace
}  // namespace quill::test
