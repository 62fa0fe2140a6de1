// Faults around a run of the real executable: logs that are folders or vanish, a closed or
// broken standard output, and a log of gigabytes arriving through a pipe.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "tests/test_support.h"

namespace quill::test {
namespace {

const std::string kUp =
    logRecord("A.ZIP", "100", "ANN", "03-01-1992") + logRecord("B.ZIP", "50", "BOB", "03-02-1992");
const std::string kDown = logRecord("C.ZIP", "200", "BOB", "04-01-1992");
const std::string kUploadWork = "\"ANN\",1,100\r\n\"BOB\",1,50\r\n";

struct Outcome {
  int status;
  long peakKb;
};

// Runs quill in dir with a shell redirection of its standard output; a run that hangs is
// ended just before CTest would end the test (a run through a pipe of gigabytes may take most
// of that under the sanitizers on a slow machine).
Outcome runWith(const std::string& dir, const std::string& redirection) {
  const std::string limit = std::to_string(QUILL_TEST_TIMEOUT - 10);
  // Made before the fork: the child of a process with other threads must not allocate.
  const std::string command =
      "cd '" + dir + "' && exec timeout -k 5 " + limit + " '" QUILL_BINARY "' " + redirection;
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0};
}

// The same, with quill's own peak resident memory: a process forked from this one would carry
// this process's resident pages into its figure, so quill comes from a shell that starts it in
// the background and ends, and this process, made the reaper of its orphans, waits for it.
Outcome peakRunWith(const std::string& dir, const std::string& redirection) {
  const std::string limit = std::to_string(QUILL_TEST_TIMEOUT - 10);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  int report[2];
  if (pipe(report) != 0) return {-1, 0};
  const std::string command = "cd '" + dir + "' && { timeout -k 5 " + limit +
                              " '" QUILL_BINARY "' " + redirection + " & } && echo $!";
  pid_t shell = fork();
  if (shell == 0) {
    dup2(report[1], STDOUT_FILENO);
    close(report[0]);
    close(report[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(report[1]);
  std::string pid;
  char c;
  while (read(report[0], &c, 1) == 1) pid += c;
  close(report[0]);
  waitpid(shell, nullptr, 0);
  if (pid.empty()) return {-1, 0};
  int status = 0;
  rusage usage{};
  wait4(static_cast<pid_t>(std::stol(pid)), &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// quill started on a board whose upload log is a pipe: the test writes the log as it likes.
// However the test ends, the log is closed and the thread joined.
struct PipedRun {
  ScratchDir dir;
  Outcome outcome{};
  std::thread quill;
  int log = -1;
  ~PipedRun() { finish(); }
  void finish() {
    if (log >= 0) close(log);
    log = -1;
    if (quill.joinable()) quill.join();
  }
};

void startPiped(PipedRun& run) {
  writeFile(run.dir.file("QUILL.DEF"), defFile());
  writeFile(run.dir.file("DOWN.WHO"), kDown);
  ASSERT_EQ(mkfifo(run.dir.file("UP.WHO").c_str(), 0600), 0);
  run.quill = std::thread([&run] { run.outcome = peakRunWith(run.dir.path, "> /dev/null"); });
  run.log = openFifoForWriting(run.dir.file("UP.WHO"));
  ASSERT_GE(run.log, 0) << "quill never opened its upload log";
}

void finishPiped(PipedRun& run) { run.finish(); }

ScratchDir board(const std::string& up = kUp, const std::string& down = kDown) {
  ScratchDir dir;
  writeBoard(dir.path, up, down);
  return dir;
}

// A special file at an output's or a log's name: a folder, a pipe without a reader, a device,
// a full device, or a log that vanishes during the run. Each ends as it must, and what was
// written before stays.
TEST(FaultRunTest, SpecialFilesAtTheNames) {
  const std::string earlier = "earlier\r\n";
  const struct {
    const char* what;
    std::function<void(const std::string&)> setUp;
    int status;
    std::map<std::string, std::string> after;  // files and their bytes; "" for "not there"
  } cases[] = {
      {"the upload log is a folder",
       [](const std::string& d) {
         std::filesystem::remove(d + "/UP.WHO");
         std::filesystem::create_directory(d + "/UP.WHO");
       },
       75,
       {{"BULLET1", ""}, {"UPLOAD.WRK", earlier}}},
      {"the plain bulletin is a folder",
       [](const std::string& d) { std::filesystem::create_directory(d + "/BULLET1"); },
       75,
       {{"BULLET1C", ""}, {"UPLOAD.WRK", earlier}}},
      {"the plain bulletin is a pipe nobody reads",
       [](const std::string& d) { ASSERT_EQ(mkfifo((d + "/BULLET1").c_str(), 0600), 0); },
       75,
       {{"BULLET1C", ""}, {"UPLOAD.WRK", earlier}}},
      {"the plain bulletin is a device",
       [](const std::string& d) { ASSERT_EQ(symlink("/dev/null", (d + "/BULLET1").c_str()), 0); },
       0,
       {{"UPLOAD.WRK", kUploadWork}, {"DOWNLOAD.WRK", "\"BOB\",1,200\r\n"}}},
      {"the colour bulletin is a full device",
       [](const std::string& d) { ASSERT_EQ(symlink("/dev/full", (d + "/BULLET1C").c_str()), 0); },
       61,
       {{"UPLOAD.WRK", kUploadWork}}},  // complete: the work file came first
  };
  for (const auto& c : cases) {
    ScratchDir dir = board();
    writeFile(dir.file("UPLOAD.WRK"), earlier);
    c.setUp(dir.path);
    EXPECT_EQ(runWith(dir.path, "> /dev/null").status, c.status) << c.what;
    for (const auto& [name, bytes] : c.after) {
      if (bytes.empty())
        EXPECT_FALSE(fileExists(dir.file(name))) << c.what << ": " << name;
      else
        EXPECT_EQ(readFile(dir.file(name)), bytes) << c.what << ": " << name;
    }
  }
  // The download log vanishes while the upload log is still being read: the downloads pass
  // fails to open it (53), and the uploads results stay complete.
  PipedRun run;
  startPiped(run);
  ASSERT_EQ(write(run.log, kUp.data(), kUp.size()), static_cast<ssize_t>(kUp.size()));
  std::filesystem::remove(run.dir.file("DOWN.WHO"));
  finishPiped(run);
  EXPECT_EQ(run.outcome.status, 53);
  EXPECT_EQ(readFile(run.dir.file("UPLOAD.WRK")), kUploadWork);
  EXPECT_FALSE(fileExists(run.dir.file("DOWNLOAD.WRK")));
}

// The screen is not a file: with standard output closed, or a pipe whose reader has gone,
// the run still writes every file and ends as it would have.
TEST(FaultRunTest, ClosedOrBrokenStandardOutput) {
  for (const char* redirection : {">&-", "| true", "| head -c 1 > /dev/null"}) {
    ScratchDir dir = board();
    EXPECT_EQ(runWith(dir.path, redirection).status, 0) << redirection;
    EXPECT_EQ(readFile(dir.file("UPLOAD.WRK")), kUploadWork) << redirection;
    EXPECT_EQ(readFile(dir.file("DOWNLOAD.WRK")), "\"BOB\",1,200\r\n") << redirection;
    std::string colour = readFile(dir.file("BULLET1C"));
    EXPECT_TRUE(colour.ends_with("\x1b[0m\r\n")) << redirection;
  }
  // A pipe that breaks the status: the status of the shell's last command is quill's here.
  ScratchDir dir = board("\"A\",1,\"ANN\",\"03-01-1992\",\"x\"\r\n\r\n");
  EXPECT_EQ(runWith(dir.path, ">&-").status, 62);
}

// A log of more than 2 GB through a pipe: memory stays small and the counts are exact.
TEST(FaultRunTest, GigabytesThroughAPipeInConstantMemory) {
  PipedRun run;
  startPiped(run);
  fcntl(run.log, F_SETPIPE_SZ, 1 << 20);  // fewer switches between writer and reader
  // Records of 217 bytes from eight callers: ten million of them make 2.17 GB, past 2^31.
  std::string chunk;
  for (int i = 0; i < 4096; ++i)
    chunk += logRecord(std::string(180, 'F'), "7", "CALLER " + std::to_string(i % 8), "03-01-1992");
  ASSERT_EQ(chunk.size(), 4096u * 217);
  const long records = 10000000, chunks = records / 4096 + 1;
  for (long c = 0; c < chunks; ++c)
    for (size_t done = 0; done < chunk.size();) {
      ssize_t n = write(run.log, chunk.data() + done, chunk.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<size_t>(n);
    }
  finishPiped(run);
  ASSERT_EQ(run.outcome.status, 0);
  EXPECT_LT(run.outcome.peakKb, 32 * 1024) << "peak resident memory in KB";
  // 10,002,432 records, 1,250,304 for each caller, 7 bytes each.
  std::string bulletin = readFile(run.dir.file("BULLET1"));
  EXPECT_NE(bulletin.find("   10002432 Files, 70017024 Bytes uploaded by 8 users"),
            std::string::npos)
      << bulletin.substr(0, 200);
  EXPECT_NE(readFile(run.dir.file("UPLOAD.WRK")).find("\"CALLER 7\",1250304,8752128\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quill::test
