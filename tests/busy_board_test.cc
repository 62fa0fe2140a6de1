// quill on a busy multi-node board, with real processes: records still being written, writers
// that never stop, an editor saving QUILL.DEF, a forgotten run on a stopped terminal, a rotated
// log, callers reading the bulletins during the run, and runs that are killed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "tests/test_support.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kUp =
    logRecord("A.ZIP", "100", "ANN", "03-01-1992") + logRecord("B.ZIP", "50", "BOB", "03-02-1992");
const std::string kDown = logRecord("C.ZIP", "200", "BOB", "04-01-1992");
const char* const kOutputs[] = {"BULLET1", "BULLET1C", "UPLOAD.WRK", "DOWNLOAD.WRK"};

// True once the condition holds, polled for at most seconds.
bool within(int seconds, const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// True when the process has read a file up to at least offset: its descriptor on the file
// stands there (the reader has reached the point where the test acts).
bool hasReadTo(pid_t pid, const std::string& path, off_t offset) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fds, error)) {
    std::error_code linkError;
    if (fs::read_symlink(entry.path(), linkError) != fs::path(path)) continue;
    std::string info =
        readFile("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
    size_t at = info.find("pos:");
    if (at != std::string::npos && std::stoll(info.substr(at + 4)) >= offset) return true;
  }
  return false;
}

// The bytes of a folder's regular files (the pipe of a held board is left alone).
std::map<std::string, std::string> regularContents(const std::string& dir) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : listFiles(dir))
    if (fs::is_regular_file(dir + "/" + name)) contents[name] = readFile(dir + "/" + name);
  return contents;
}

bool boardLocked(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);  // releases it when the probe took it
  return locked;
}

std::string quillRun(const std::string& dir, const std::vector<std::string>& args,
                     const std::string& errPath, int& status) {
  status = waitBinary(startBinary(dir, args, "/dev/null", errPath));
  return readFile(errPath);
}

// The outputs of one run on a board that is not busy: what every test's run must give.
std::map<std::string, std::string> soloOutputs(const std::string& up, const std::string& down) {
  ScratchDir solo, outside;
  writeBoard(solo.path, up, down);
  int status = 0;
  std::string err = quillRun(solo.path, {"-q"}, outside.file("err"), status);
  EXPECT_EQ(status, 0) << err;
  std::map<std::string, std::string> outputs;
  for (const char* name : kOutputs) outputs[name] = readFile(solo.file(name));
  return outputs;
}

// A board whose download log is a pipe: the run finishes its uploads pass, then waits for the
// test to write the log. The previous run's outputs stand in the folder.
struct HeldBoard {
  ScratchDir dir, outside;
  pid_t quill = -1;
  std::map<std::string, std::string> previous;
  explicit HeldBoard(const std::function<void(const std::string&)>& setUp = nullptr) {
    writeFile(dir.file("QUILL.DEF"), defFile());
    writeFile(dir.file("UP.WHO"), kUp);
    for (const char* name : kOutputs) writeFile(dir.file(name), std::string("previous ") + name);
    if (setUp) setUp(dir.path);
    previous = regularContents(dir.path);
    EXPECT_EQ(mkfifo(dir.file("DOWN.WHO").c_str(), 0600), 0);
    quill = startBinary(dir.path, {"-q"}, "/dev/null", outside.file("err"));
  }
  ~HeldBoard() {
    if (writer >= 0) close(writer);
    if (quill > 0 && running(quill)) kill(quill, SIGKILL);
    if (quill > 0) waitpid(quill, nullptr, 0);
  }
  // Opens the download log's writing end: the run is then in its downloads pass, every output's
  // new file waiting beside it (the uploads work file's finished), and reads on at
  // feedDownloads.
  bool reachDownloads() {
    if (writer < 0) writer = openFifoForWriting(dir.file("DOWN.WHO"));
    return writer >= 0;
  }
  bool feedDownloads() {
    if (!reachDownloads()) return false;
    bool whole = write(writer, kDown.data(), kDown.size()) == static_cast<ssize_t>(kDown.size());
    close(writer);
    writer = -1;
    return whole;
  }
  int writer = -1;
};

// A record the board is still writing when the run reads the log: the run waits for its line
// end and counts it; a line that never ends fails in 62 after about 2 s, new or an hour old.
// The first runs are held at a fixed point, the end of the log's snapshot, with a wait for the
// line long enough for any machine, and the line ends there.
TEST(BusyBoardTest, ARecordInProgressIsWaitedFor) {
  const std::string last = logRecord("Z.ZIP", "7", "ZED", "03-09-1992");
  for (int delayMs : {0, 150}) {
    ScratchDir dir;
    writeBoard(dir.path, kUp + last.substr(0, 9), kDown);
    FolderRun result;
    std::atomic<bool> ended{false};
    std::thread quill([&] {
      result = runInFolder(dir.path, std::chrono::seconds(kDeadlineSeconds));
      ended = true;
    });
    const off_t snapshot = static_cast<off_t>(kUp.size() + 9);
    bool atTheEnd = false;
    within(kDeadlineSeconds, [&] {
      atTheEnd = hasReadTo(getpid(), dir.file("UP.WHO"), snapshot);
      return atTheEnd || ended;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));  // the run waits on
    int log = open(dir.file("UP.WHO").c_str(), O_WRONLY | O_APPEND);
    const ssize_t wrote = write(log, last.data() + 9, last.size() - 9);
    close(log);
    quill.join();
    ASSERT_TRUE(atTheEnd);
    ASSERT_EQ(wrote, static_cast<ssize_t>(last.size() - 9));
    EXPECT_EQ(result.status, 0) << delayMs << " ms: " << result.errors;
    EXPECT_NE(readFile(dir.file("UPLOAD.WRK")).find("\"ZED\",1,7\r\n"), std::string::npos)
        << delayMs;
  }
  for (bool old : {false, true}) {
    ScratchDir dir, outside;
    writeBoard(dir.path, kUp + last.substr(0, 9), kDown);
    if (old) {
      fs::last_write_time(dir.file("UP.WHO"),
                          fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    const auto start = Clock::now();
    int status = 0;
    std::string err = quillRun(dir.path, {"-q"}, outside.file("err"), status);
    const auto took = Clock::now() - start;
    EXPECT_EQ(status, 62) << err;
    // At least the wait; a load on the machine only makes it longer, so no upper bound here.
    EXPECT_GE(took, std::chrono::milliseconds(1500)) << "the line in progress was not waited for";
  }
}

// Four nodes append records, each in two writes some milliseconds apart, while the nightly run
// runs again and again: no run fails, and every caller it counts is one the nodes wrote.
TEST(BusyBoardTest, FourWritersNeverFailARun) {
  ScratchDir dir, outside;
  std::string start;
  for (int i = 0; i < 2000; ++i)
    start += logRecord("F" + std::to_string(i), "10", "U" + std::to_string(i % 40), "03-03-1992");
  writeBoard(dir.path, start, start);
  std::atomic<bool> stop{false};
  std::mutex turn;  // the nodes take turns at the end of a log, as a board's nodes do
  std::vector<std::thread> nodes;
  for (int node = 0; node < 4; ++node)
    nodes.emplace_back([&, node] {
      const std::string log = dir.file(node % 2 ? "DOWN.WHO" : "UP.WHO");
      int fd = open(log.c_str(), O_WRONLY | O_APPEND);
      for (int i = 0; !stop; ++i) {
        std::string record =
            logRecord("N" + std::to_string(i), "10", "NODE" + std::to_string(node), "03-04-1992");
        {
          std::lock_guard<std::mutex> hold(turn);
          size_t half = record.size() / 2;
          if (write(fd, record.data(), half) < 0) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(5 + (i * 7 + node * 13) % 40));
          if (write(fd, record.data() + half, record.size() - half) < 0) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      close(fd);
    });
  struct Stop {
    std::atomic<bool>& stop;
    std::vector<std::thread>& nodes;
    ~Stop() {
      stop = true;
      for (std::thread& t : nodes) t.join();
    }
  } stopNodes{stop, nodes};
  std::set<std::string> callers{"NODE0", "NODE1", "NODE2", "NODE3"};
  for (int i = 0; i < 40; ++i) callers.insert("U" + std::to_string(i));
  for (int run = 0; run < 30; ++run) {
    int status = 0;
    std::string err = quillRun(dir.path, {"-q"}, outside.file("err"), status);
    ASSERT_EQ(status, 0) << "run " << run << ": " << err;
    for (const char* work : {"UPLOAD.WRK", "DOWNLOAD.WRK"}) {
      std::string text = readFile(dir.file(work));
      for (size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2) {
        std::string name = text.substr(at + 1, text.find('"', at + 1) - at - 1);
        ASSERT_TRUE(callers.count(name)) << "run " << run << " invented '" << name << "'";
      }
    }
  }
}

// QUILL.DEF saved as an editor saves it (sed -i: a new file renamed over it) while a run is in
// progress: a second run still waits for the first, and the bulletins are those of one run.
TEST(BusyBoardTest, AnEditorsSaveKeepsTheRunsApart) {
  const auto expected = soloOutputs(kUp, kDown);
  HeldBoard board;
  ASSERT_TRUE(within(kDeadlineSeconds, [&] { return boardLocked(board.dir.path); }));
  ASSERT_EQ(
      std::system(("sed -i 's/TEST BBS/TEST BBS/' '" + board.dir.file("QUILL.DEF") + "'").c_str()),
      0);
  pid_t second = startBinary(board.dir.path, {"-q"}, "/dev/null", board.outside.file("second"));
  EXPECT_TRUE(
      within(kDeadlineSeconds, [&] { return !readFile(board.outside.file("second")).empty(); }));
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(board.feedDownloads()) << run;
    EXPECT_EQ(waitBinary(run == 0 ? board.quill : second), 0) << run;
  }
  EXPECT_EQ(readFile(board.outside.file("second")),
            "quill: waiting for another run on this board to finish\n");
  for (const char* name : kOutputs)
    EXPECT_EQ(readFile(board.dir.file(name)), expected.at(name)) << name;
}

// A run waits at most --wait seconds for another, then ends in 55 with every file as it was;
// --wait=0 does not wait at all.
TEST(BusyBoardTest, TheWaitForAnotherRunIsBounded) {
  HeldBoard board;
  ASSERT_TRUE(board.reachDownloads());
  const auto before = regularContents(board.dir.path);
  const struct {
    const char* wait;
    int leastMs;
    std::string err;
  } cases[] = {
      {"--wait=1", 900,
       "quill: waiting for another run on this board to finish\n"
       "quill: File already open (error 55): another run on this board (BOARD) did not finish "
       "within 1 s\n"},
      {"-w0", 0,
       "quill: File already open (error 55): another run on this board (BOARD) did not finish "
       "within 0 s\n"},
  };
  for (const auto& c : cases) {
    const auto start = Clock::now();
    int status = 0;
    std::string err = quillRun(board.dir.path, {"-q", c.wait}, board.outside.file("err2"), status);
    EXPECT_EQ(status, 55) << c.wait;
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(c.leastMs)) << c.wait;
    EXPECT_EQ(replaceAll(err, board.dir.path, "BOARD"), c.err);
    EXPECT_EQ(regularContents(board.dir.path), before) << c.wait;
  }
  ASSERT_TRUE(board.feedDownloads());
  EXPECT_EQ(waitBinary(board.quill), 0);
}

// A run whose terminal stopped (Ctrl-S) keeps its last frame waiting, but gives the board back
// once its files are written: the nightly run does not wait for it.
TEST(BusyBoardTest, AStoppedTerminalDoesNotHoldTheBoard) {
  ScratchDir dir, outside;
  writeFile(dir.file("QUILL.DEF"), defFile());
  writeFile(dir.file("DOWN.WHO"), kDown);
  ASSERT_EQ(mkfifo(dir.file("UP.WHO").c_str(), 0600), 0);
  int master = -1;
  winsize size{25, 80, 0, 0};
  pid_t forgotten = forkpty(&master, nullptr, nullptr, &size);
  if (forgotten == 0) {
    setenv("TERM", "xterm", 1);
    if (chdir(dir.path.c_str()) == 0)
      execl(QUILL_BINARY, QUILL_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(forgotten, 0);
  struct Cleanup {
    pid_t pid;
    int master;
    ~Cleanup() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      close(master);
    }
  } cleanup{forgotten, master};
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_EQ(tcflow(terminal, TCOOFF), 0);  // what Ctrl-S does
  int log = openFifoForWriting(dir.file("UP.WHO"));
  ASSERT_GE(log, 0);
  ASSERT_EQ(write(log, kUp.data(), kUp.size()), static_cast<ssize_t>(kUp.size()));
  close(log);
  EXPECT_TRUE(within(kDeadlineSeconds, [&] { return fileExists(dir.file("DOWNLOAD.WRK")); }));
  EXPECT_TRUE(within(kDeadlineSeconds, [&] { return !boardLocked(dir.path); }))
      << "the run holds the board while its last frame waits";
  EXPECT_TRUE(running(forgotten)) << "the last frame did not wait for the stopped terminal";

  writeFile(dir.file("UP.WHO.tmp"), kUp);
  fs::rename(dir.file("UP.WHO.tmp"), dir.file("UP.WHO"));  // the nightly run reads a file
  int status = 0;
  std::string err = quillRun(dir.path, {"-q", "--wait=20"}, outside.file("err"), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "");
  tcflow(terminal, TCOON);
  close(terminal);
}

// A log rotated by copy and truncate while its pass reads it: cut and written anew with other
// records, or cut shorter than what was read. The run fails (75) instead of counting a mix.
TEST(BusyBoardTest, ALogRewrittenUnderItsPassFails) {
  std::string old;
  for (int i = 0; i < 3000; ++i)
    old += logRecord("OLD" + std::to_string(i), "10", "OLDCALLER", "03-03-1992");
  const std::string half = logRecord("Z.ZIP", "7", "ZED", "03-09-1992").substr(0, 9);
  std::string fresh;
  for (int i = 0; i < 4000; ++i)
    fresh += logRecord("NEW" + std::to_string(i), "10", "NEWCALLER", "03-05-1992");
  // Cut and written anew, longer or shorter; or written over from its first byte without a
  // cut, longer than before.
  const struct {
    std::string rewritten;
    bool cut;
  } rotations[] = {{fresh, true}, {logRecord("X", "1", "X", "03-05-1992"), true}, {fresh, false}};
  for (const auto& [rewritten, cut] : rotations) {
    ScratchDir dir, outside;
    writeBoard(dir.path, old + half, kDown);
    for (const char* name : kOutputs) writeFile(dir.file(name), std::string("previous ") + name);
    pid_t quill = startBinary(dir.path, {"-q"}, "/dev/null", outside.file("err"));
    // The run has read its whole snapshot and waits for the record in progress: rotate now.
    ASSERT_TRUE(within(kDeadlineSeconds, [&] {
      return hasReadTo(quill, dir.file("UP.WHO"), static_cast<off_t>((old + half).size()));
    }));
    int log = open(dir.file("UP.WHO").c_str(), O_WRONLY | (cut ? O_TRUNC : 0));
    ASSERT_EQ(write(log, rewritten.data(), rewritten.size()),
              static_cast<ssize_t>(rewritten.size()));
    close(log);
    EXPECT_EQ(waitBinary(quill), 75);
    std::string err = replaceAll(readFile(outside.file("err")), dir.path, "BOARD");
    EXPECT_EQ(err,
              "quill: Path/File access error (error 75): UP.WHO (BOARD/UP.WHO) at record 3001, it "
              "changed while it was being read (truncated or written over)\n"
              "quill: left as they were: BULLET1, BULLET1C, UPLOAD.WRK, DOWNLOAD.WRK\n");
    EXPECT_EQ(readFile(dir.file("UPLOAD.WRK")), "previous UPLOAD.WRK");
  }
}

// A log written over under its pass is found out within a megabyte of being read, not only at
// the end of its snapshot: held at its read from 1.5 MB, its first record written over with
// one of the same length, the pass fails (75) at a record before the log's last.
TEST(BusyBoardTest, ALogWrittenOverInItsPassFailsWithinAMegabyte) {
  std::string log;
  int records = 0;
  for (; log.size() < 4000000; ++records)
    log += logRecord("OLD" + std::to_string(records), "10", "OLDCALLER", "03-03-1992");
  ScratchDir dir, outside;
  writeBoard(dir.path, log, kDown);
  pid_t quill;
  {
    FaultEnvironment held("read:1:HOLD", outside.file("held"));
    setenv("QUILL_FAULT_FROM", "1572864", 1);
    setenv("QUILL_FAULT_RELEASE", outside.file("release").c_str(), 1);
    quill = startBinary(dir.path, {"-q"}, "/dev/null", outside.file("err"));
    unsetenv("QUILL_FAULT_RELEASE");
    unsetenv("QUILL_FAULT_FROM");
  }
  ASSERT_TRUE(within(kDeadlineSeconds, [&] { return fileExists(outside.file("held")); }));
  const std::string first = logRecord("OLD0", "10", "OLDCALLER", "03-03-1992");
  const std::string other = logRecord("NEW0", "10", "NEWCALLER", "03-03-1992");
  ASSERT_EQ(first.size(), other.size());
  int fd = open(dir.file("UP.WHO").c_str(), O_WRONLY);
  ASSERT_EQ(write(fd, other.data(), other.size()), static_cast<ssize_t>(other.size()));
  close(fd);
  writeFile(outside.file("release"), "");
  EXPECT_EQ(waitBinary(quill), 75);
  const std::string err = readFile(outside.file("err"));
  const size_t at = err.find("at record ");
  ASSERT_NE(at, std::string::npos) << err;
  const long record = std::stol(err.substr(at + 10));
  EXPECT_LT(record, records - 20000) << err;  // 20,000 records: about a megabyte
  EXPECT_NE(err.find("it changed while it was being read"), std::string::npos) << err;
}

// A caller who reads the bulletin again and again during a run sees the previous bulletin or
// the new one, never a part: the uploads section alone is never in place.
TEST(BusyBoardTest, ACallerSeesTheOldBulletinOrTheNew) {
  const auto expected = soloOutputs(kUp, kDown);
  HeldBoard board;
  std::atomic<bool> stop{false};
  std::set<std::string> seen;
  // The caller reads once more after the run has ended, whenever it was last scheduled: the
  // new bulletin is then certain to be among what it saw.
  std::thread caller([&] {
    for (bool last = false; !last;) {
      last = stop;
      seen.insert(readFile(board.dir.file("BULLET1")));
    }
  });
  ASSERT_TRUE(board.reachDownloads());
  EXPECT_EQ(readFile(board.dir.file("UPLOAD.WRK")), "previous UPLOAD.WRK");
  EXPECT_EQ(newFiles(board.dir.path).size(), 4u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the caller reads on meanwhile
  ASSERT_TRUE(board.feedDownloads());
  EXPECT_EQ(waitBinary(board.quill), 0);
  stop = true;
  caller.join();
  EXPECT_EQ(seen, (std::set<std::string>{"previous BULLET1", expected.at("BULLET1")}));
  for (const char* name : kOutputs)
    EXPECT_EQ(readFile(board.dir.file(name)), expected.at(name)) << name;
  EXPECT_EQ(newFiles(board.dir.path), std::vector<std::string>{});
}

// A run killed in its downloads pass leaves every previous output as it was, the uploads work
// file too. A signal that can be caught removes its new files on the way; after KILL a later
// run removes them once they are an hour old, and not before.
TEST(BusyBoardTest, AKilledRunLeavesThePreviousBulletins) {
  const auto expected = soloOutputs(kUp, kDown);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
    struct sigaction inherited {};
    sigaction(sig, nullptr, &inherited);
    if (sig != SIGKILL && inherited.sa_handler == SIG_IGN) continue;  // quill keeps it ignored
    HeldBoard board;
    ASSERT_TRUE(board.reachDownloads()) << sig;
    ASSERT_EQ(kill(board.quill, sig), 0);
    int status = 0;
    ASSERT_TRUE(within(kDeadlineSeconds, [&] {
      return waitpid(board.quill, &status, WNOHANG) == board.quill;
    })) << sig;
    board.quill = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    for (const char* name : kOutputs)
      EXPECT_EQ(readFile(board.dir.file(name)), board.previous.at(name)) << sig << " " << name;
    const std::vector<std::string> left = newFiles(board.dir.path);
    EXPECT_EQ(left.size(), sig == SIGKILL ? 4u : 0u) << sig;
    // All but the first made two hours old.
    for (size_t i = 1; i < left.size(); ++i) {
      const timespec old[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, board.dir.file(left[i]).c_str(), old, 0), 0);
    }

    fs::remove(board.dir.file("DOWN.WHO"));
    writeFile(board.dir.file("DOWN.WHO"), kDown);
    int again = 0;
    std::string err = quillRun(board.dir.path, {"-q"}, board.outside.file("again"), again);
    EXPECT_EQ(again, 0) << err;
    std::vector<std::string> after{"BULLET1",   "BULLET1C", "DOWN.WHO",  "DOWNLOAD.WRK",
                                   "QUILL.DEF", "UP.WHO",   "UPLOAD.WRK"};
    if (!left.empty()) after.insert(after.begin(), left[0]);
    EXPECT_EQ(listFiles(board.dir.path), after) << sig;
    for (const char* name : kOutputs)
      EXPECT_EQ(readFile(board.dir.file(name)), expected.at(name)) << sig << " " << name;
  }
}

// The downloads step writes its work file before it opens the bulletins: a colour bulletin
// that cannot be opened (here a folder put at its name during the pass, where the bulletin
// was written in place) fails the run with DOWNLOAD.WRK finished, so in place, the uploads
// work file in place too, and the plain bulletin, unfinished, as it was. The colour bulletin
// written in place is named as left in part.
TEST(BusyBoardTest, TheDownloadsWorkFileComesBeforeTheBulletins) {
  const auto expected = soloOutputs(kUp, kDown);
  HeldBoard board([](const std::string& dir) {
    ASSERT_EQ(link((dir + "/BULLET1C").c_str(), (dir + "/BULLET1C.LNK").c_str()), 0);
  });
  ASSERT_TRUE(board.reachDownloads());
  fs::remove(board.dir.file("BULLET1C"));
  fs::create_directory(board.dir.file("BULLET1C"));
  ASSERT_TRUE(board.feedDownloads());
  EXPECT_EQ(waitBinary(board.quill), 75);
  EXPECT_EQ(readFile(board.dir.file("DOWNLOAD.WRK")), expected.at("DOWNLOAD.WRK"));
  EXPECT_EQ(readFile(board.dir.file("UPLOAD.WRK")), expected.at("UPLOAD.WRK"));
  EXPECT_EQ(readFile(board.dir.file("BULLET1")), "previous BULLET1");
  EXPECT_EQ(newFiles(board.dir.path), std::vector<std::string>{});
  const std::string err = readFile(board.outside.file("err"));
  EXPECT_NE(err.find("quill: left as they were: BULLET1\n"), std::string::npos) << err;
  EXPECT_NE(err.find("quill: written in place, and left in part: BULLET1C\n"), std::string::npos)
      << err;
}

// A replaced output keeps what the sysop set: its mode, its owner (where the run may set it),
// and a symbolic link stays a link whose target is replaced. An output with a second hard link
// is written in place, so both names show the new file.
TEST(BusyBoardTest, AReplacedOutputKeepsWhatTheSysopSet) {
  const auto expected = soloOutputs(kUp, kDown);
  ScratchDir dir, shared, outside;
  writeBoard(dir.path, kUp, kDown);
  writeFile(dir.file("BULLET1"), "previous");
  ASSERT_EQ(chmod(dir.file("BULLET1").c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(dir.file("BULLET1").c_str(), 65534, 65534), 0);
  }
  writeFile(shared.file("COLOUR"), "previous");
  fs::create_symlink(shared.file("COLOUR"), dir.file("BULLET1C"));
  writeFile(dir.file("UPLOAD.WRK"), "previous");
  ASSERT_EQ(link(dir.file("UPLOAD.WRK").c_str(), shared.file("UPLOADS").c_str()), 0);

  int status = 0;
  std::string err = quillRun(dir.path, {"-q"}, outside.file("err"), status);
  ASSERT_EQ(status, 0) << err;
  struct stat st;
  ASSERT_EQ(stat(dir.file("BULLET1").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  EXPECT_EQ(readFile(dir.file("BULLET1")), expected.at("BULLET1"));
  EXPECT_TRUE(fs::is_symlink(dir.file("BULLET1C")));
  EXPECT_EQ(readFile(shared.file("COLOUR")), expected.at("BULLET1C"));
  EXPECT_EQ(readFile(shared.file("UPLOADS")), expected.at("UPLOAD.WRK"));
  EXPECT_EQ(newFiles(dir.path), std::vector<std::string>{});
  EXPECT_EQ(newFiles(shared.path), std::vector<std::string>{});
}

// Bulletins in a folder the run may not create files in (the board's shared folder of another
// user) are written in place, as before: the run still completes.
TEST(BusyBoardTest, AFolderThatCannotBeWrittenIsWrittenInPlace) {
  ScratchDir dir, outside;
  writeBoard(dir.path, kUp, kDown, defFile("10", "F", "N", "TEST BBS", "PUB\\BULLET1"));
  fs::create_directory(dir.file("PUB"));
  for (const char* name : {"PUB/BULLET1", "PUB/BULLET1C"}) writeFile(dir.file(name), "previous");
  giveToNobody(dir.path);
  for (const char* name : {"PUB/BULLET1", "PUB/BULLET1C"}) {
    ASSERT_EQ(chown(dir.file(name).c_str(), geteuid() == 0 ? 65534 : geteuid(), getegid()), 0);
  }
  ASSERT_EQ(chmod(dir.file("PUB").c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
  struct stat st;
  ASSERT_EQ(stat(dir.file("PUB/BULLET1").c_str(), &st), 0);
  const ino_t before = st.st_ino;
  int status = waitBinary(startBinary(dir.path, {"-q"}, "/dev/null", outside.file("err"), true));
  chmod(dir.file("PUB").c_str(), 0755);
  EXPECT_EQ(status, 0) << readFile(outside.file("err"));
  ASSERT_EQ(stat(dir.file("PUB/BULLET1").c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, before) << "the bulletin was not written in place";
  EXPECT_NE(readFile(dir.file("PUB/BULLET1")).find("TEST BBS TOP"), std::string::npos);
  EXPECT_EQ(listFiles(dir.file("PUB")), (std::vector<std::string>{"BULLET1", "BULLET1C"}));
}

// The wrapper line of the manual: flock(1) holding the board's folder runs quill at once
// instead of waiting for itself (which would end in 55 here).
TEST(BusyBoardTest, FlockOnTheFolderIsTheBoardsLock) {
  if (std::system("command -v flock > /dev/null 2>&1") != 0) GTEST_SKIP() << "no flock(1)";
  ScratchDir dir, outside;
  writeBoard(dir.path, kUp, kDown);
  std::string line = "flock '" + dir.path + "' " + QUILL_BINARY + " -q -w 2 -C '" + dir.path +
                     "' 2> '" + outside.file("err") + "'";
  EXPECT_EQ(std::system(line.c_str()), 0);
  EXPECT_EQ(readFile(outside.file("err")), "");
  EXPECT_TRUE(fileExists(dir.file("BULLET1C")));
}

}  // namespace
}  // namespace quill::test

namespace quill::test {
namespace {

// The board's folder removed during the downloads pass: the run fails on the first output it
// cannot put in place, and says so in one failure line, the first error's.
TEST(BusyBoardTest, AFolderRemovedMidRunNamesTheFirstError) {
  HeldBoard board;
  ASSERT_TRUE(board.reachDownloads());
  fs::remove_all(board.dir.path);
  ASSERT_TRUE(board.feedDownloads());
  const int status = waitBinary(board.quill);
  board.quill = -1;
  const std::string err = readFile(board.outside.file("err"));
  EXPECT_EQ(status, 75) << err;
  EXPECT_EQ(err.rfind("quill: Path/File access error (error 75): BULLET1 (", 0), 0u) << err;
  EXPECT_EQ(err.find("(error", err.find("(error") + 1), std::string::npos) << err;
  fs::create_directory(board.dir.path);  // for the scratch folder's removal
}

// A page that cannot be written is found before anything is written: every output stays as
// it was. A bulletin name of 250 bytes is still replaced through a new file, whose name is as
// long whatever the output's.
TEST(BusyBoardTest, OutputsAreDecidedBeforeAnythingIsWritten) {
  {
    ScratchDir dir, outside;
    writeBoard(dir.path, kUp, kDown);
    for (const char* name : kOutputs) writeFile(dir.file(name), std::string("previous ") + name);
    const auto before = regularContents(dir.path);
    int status = 0;
    const std::string err = quillRun(dir.path, {"-q", "--html=" + dir.file("NO/SUCH/page.html")},
                                     outside.file("err"), status);
    EXPECT_EQ(status, 76) << err;
    EXPECT_EQ(regularContents(dir.path), before);
  }
  {
    ScratchDir dir, outside;
    const std::string name(250, 'B');
    writeBoard(dir.path, kUp, kDown, defFile("10", "F", "N", "TEST BBS", name));
    writeFile(dir.file(name), "previous");
    struct stat st;
    ASSERT_EQ(stat(dir.file(name).c_str(), &st), 0);
    const ino_t before = st.st_ino;
    int status = 0;
    const std::string err = quillRun(dir.path, {"-q"}, outside.file("err"), status);
    EXPECT_EQ(status, 0) << err;
    ASSERT_EQ(stat(dir.file(name).c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before) << "the bulletin was written in place";
    EXPECT_NE(readFile(dir.file(name)).find("TEST BBS Top"), std::string::npos);
  }
}

// A failed run keeps the board's lock until its files are closed and its finished outputs in
// place: held at its first rename (UPLOAD.WRK, after the downloads pass found no log), it still
// turns a second run away with 55.
TEST(BusyBoardTest, AFailedRunHoldsTheBoardUntilItsFilesAreDone) {
  ScratchDir dir, outside;
  writeBoard(dir.path, kUp, kDown);
  fs::remove(dir.file("DOWN.WHO"));
  pid_t first;
  {
    FaultEnvironment held("rename:1:HOLD", outside.file("held"));
    setenv("QUILL_FAULT_RELEASE", outside.file("release").c_str(), 1);
    first = startBinary(dir.path, {"-q"}, "/dev/null", outside.file("err"));
    unsetenv("QUILL_FAULT_RELEASE");
  }
  ASSERT_TRUE(within(kDeadlineSeconds, [&] { return fileExists(outside.file("held")); }));
  int second = 0;
  const std::string err = quillRun(dir.path, {"-q", "-w", "0"}, outside.file("second"), second);
  writeFile(outside.file("release"), "");
  EXPECT_EQ(second, 55) << err;
  EXPECT_EQ(waitBinary(first), 53) << readFile(outside.file("err"));
  EXPECT_EQ(readFile(dir.file("UPLOAD.WRK")), "\"ANN\",1,100\r\n\"BOB\",1,50\r\n");
}

// A run never removes another live run's new files, however old they look: a run held in its
// downloads pass, its new files made two hours old, and a second run on another board whose
// page goes into the first board's folder.
TEST(BusyBoardTest, ALiveRunsNewFilesAreNeverRemoved) {
  const auto expected = soloOutputs(kUp, kDown);
  HeldBoard board;
  ASSERT_TRUE(board.reachDownloads());
  const std::vector<std::string> live = newFiles(board.dir.path);
  ASSERT_EQ(live.size(), 4u);
  for (const std::string& name : live) {
    const timespec old[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, board.dir.file(name).c_str(), old, 0), 0);
  }
  ScratchDir other, outside;
  writeBoard(other.path, kUp, kDown);
  int status = 0;
  const std::string err = quillRun(other.path, {"-q", "--html=" + board.dir.file("PAGE.HTM")},
                                   outside.file("err"), status);
  EXPECT_EQ(status, 0) << err;
  for (const std::string& name : live) EXPECT_TRUE(fileExists(board.dir.file(name))) << name;
  ASSERT_TRUE(board.feedDownloads());
  EXPECT_EQ(waitBinary(board.quill), 0);
  board.quill = -1;
  for (const char* name : kOutputs)
    EXPECT_EQ(readFile(board.dir.file(name)), expected.at(name)) << name;
}

}  // namespace
}  // namespace quill::test
