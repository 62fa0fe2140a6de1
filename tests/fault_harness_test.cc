// The outputs under failing system calls and signals, with the real executable. A preloaded
// library (fault_shim.cc) makes the Nth open, write, sync, close or rename of the outputs'
// side fail, for every N the run reaches; runs are killed at random moments. Every output is
// then its whole previous self, or its whole new self where its writing had finished, and no
// new file is left behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "tests/test_support.h"

namespace quill::test {
namespace {

const char* const kOutputs[] = {"BULLET1", "BULLET1C", "UPLOAD.WRK", "DOWNLOAD.WRK", "PAGE.HTM"};
const std::vector<std::string> kArgs = {"-q", "--html=PAGE.HTM"};

std::string upLog() {
  std::string log;
  for (int i = 0; i < 40; ++i)
    log +=
        logRecord("U" + std::to_string(i), std::to_string(100 + i),
                  "CALLER " + std::to_string(i % 7), "03-0" + std::to_string(1 + i % 9) + "-1992");
  return log;
}

const std::string kDown = logRecord("C.ZIP", "200", "BOB", "04-01-1992");

// A downloads log of so many callers that its work file, some 1.4 MB, begins reaching the
// disk while it is written.
std::string manyCallersDown() {
  std::string log;
  for (int i = 0; i < 60000; ++i)
    log +=
        logRecord("D.ZIP", std::to_string(1000 + i), "CALLER " + std::to_string(i), "04-01-1992");
  return log;
}

// A board whose outputs are an earlier run's (each names itself).
void writeEarlierBoard(const std::string& dir, const std::string& down = kDown) {
  writeBoard(dir, upLog(), down);
  for (const char* name : kOutputs) writeFile(dir + "/" + name, std::string("earlier ") + name);
}

std::map<std::string, std::string> outputsOf(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const char* name : kOutputs) out[name] = readFile(dir + "/" + name);
  return out;
}

std::map<std::string, std::string> newOutputs(const std::string& down = kDown) {
  ScratchDir dir, outside;
  writeEarlierBoard(dir.path, down);
  int status = waitBinary(startBinary(dir.path, kArgs, "/dev/null", outside.file("err")));
  EXPECT_EQ(status, 0) << readFile(outside.file("err"));
  return outputsOf(dir.path);
}

// Every N from the first, the Nth call of the kind fails: the run fails with the call's error
// named, or (where quill may ignore that call's failure) completes. Each output is as it was
// or whole and new, the failure line names those left as they were, and nothing stray is
// left. The number of such calls in a whole run.
int failEachCall(const char* call, const std::string& down) {
  const auto fresh = newOutputs(down);
  for (int n = 1;; ++n) {
    if (n >= 200) {
      ADD_FAILURE() << call << ": the fault is never past the run's last call";
      return n;
    }
    ScratchDir dir, outside;
    writeEarlierBoard(dir.path, down);
    const auto earlier = outputsOf(dir.path);
    int status;
    {
      FaultEnvironment env(std::string(call) + ":" + std::to_string(n), outside.file("mark"));
      status = waitBinary(startBinary(dir.path, kArgs, "/dev/null", outside.file("err")));
    }
    const std::string err = readFile(outside.file("err"));
    const std::string what = std::string(call) + " " + std::to_string(n) + ": " + err;
    const auto now = outputsOf(dir.path);
    EXPECT_EQ(newFiles(dir.path), std::vector<std::string>{}) << what;
    if (!fileExists(outside.file("mark"))) {  // past the last call: a whole run
      EXPECT_GT(n, 1) << call << ": no such call was made, so none failed";
      EXPECT_EQ(status, 0) << what;
      EXPECT_EQ(now, fresh) << what;
      return n - 1;
    }
    EXPECT_NE(status, 0) << what << "a failed call was not reported";
    EXPECT_NE(err.find("(error " + std::to_string(status) + ")"), std::string::npos) << what;
    for (const char* name : kOutputs)
      EXPECT_TRUE(now.at(name) == earlier.at(name) || now.at(name) == fresh.at(name))
          << what << name << " is neither the earlier nor the new one";
    // Outputs not yet decided when the run failed are not named; those named are as they were.
    const size_t line = err.find("quill: left as they were: ");
    if (line != std::string::npos) {
      std::string named = err.substr(line + 26, err.find('\n', line) - line - 26) + ", ";
      for (size_t at = 0, comma; (comma = named.find(", ", at)) != std::string::npos;
           at = comma + 2) {
        const std::string name = named.substr(at, comma - at);
        EXPECT_EQ(now.at(name), earlier.at(name)) << what << name;
      }
    }
    // An output whose sync failed is not put in place: its writing did not finish.
    if (std::string(call) == "fdatasync") {
      EXPECT_NE(now, fresh) << what;
    }
    // The commit renames in a fixed order, the bulletins and the page first, and goes on past
    // a rename that fails: the Nth rename's output alone stays as it was.
    if (std::string(call) == "rename") {
      const char* const order[] = {"BULLET1", "BULLET1C", "PAGE.HTM", "UPLOAD.WRK", "DOWNLOAD.WRK"};
      EXPECT_LE(n, 5) << what;
      for (int k = 0; k < 5 && n <= 5; ++k)
        EXPECT_EQ(now.at(order[k]), (k == n - 1 ? earlier : fresh).at(order[k])) << what;
    }
  }
}

TEST(FaultHarnessTest, TheNthCallFails) {
  for (const char* call : {"open", "write", "fdatasync", "fsync", "close", "rename"})
    failEachCall(call, kDown);
}

// A large last output begins a sync at every 512 KB while it is written, a few at most under
// way at once: a failure of any of them fails the run like the sync at its finish.
TEST(FaultHarnessTest, TheNthSyncFailsWhileALargeOutputIsWritten) {
  const int few = failEachCall("fdatasync", kDown);
  const int many = failEachCall("fdatasync", manyCallersDown());
  EXPECT_GT(many, few) << "no sync began before the downloads work file was complete";
}

// KILL and TERM at random moments: every output is the earlier one or the new one. TERM never
// mixes two runs' outputs; KILL can only inside the few renames of the commit, and then in their
// order.
TEST(FaultHarnessTest, KilledAtRandomMoments) {
  const auto fresh = newOutputs();
  // The moments are drawn over a little more than a whole run, as long as one takes here.
  const auto start = std::chrono::steady_clock::now();
  newOutputs();
  const long runMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
  std::mt19937 random(20261221);
  int sawNew = 0, sawEarlier = 0, inCommit = 0;
  for (int i = 0; i < 200; ++i) {
    const int sig = i % 2 ? SIGKILL : SIGTERM;
    ScratchDir dir, outside;
    writeEarlierBoard(dir.path);
    const auto earlier = outputsOf(dir.path);
    pid_t quill = startBinary(dir.path, kArgs, "/dev/null", outside.file("err"));
    ASSERT_GT(quill, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (runMicroseconds + 1)));
    kill(quill, sig);
    waitBinary(quill);
    const auto now = outputsOf(dir.path);
    const std::string what = "run " + std::to_string(i) + " signal " + std::to_string(sig);
    for (const char* name : kOutputs)
      EXPECT_TRUE(now.at(name) == earlier.at(name) || now.at(name) == fresh.at(name))
          << what << name;
    // The outputs go in place in this order, one rename straight after another: only a KILL
    // in that step can leave the first few new and the rest earlier, never another mix.
    const char* const order[] = {"BULLET1", "BULLET1C", "PAGE.HTM", "UPLOAD.WRK", "DOWNLOAD.WRK"};
    size_t newOnes = 0;
    while (newOnes < 5 && now.at(order[newOnes]) == fresh.at(order[newOnes])) ++newOnes;
    for (size_t k = newOnes; k < 5; ++k) EXPECT_EQ(now.at(order[k]), earlier.at(order[k])) << what;
    if (sig == SIGTERM) {
      EXPECT_TRUE(newOnes == 0 || newOnes == 5) << what << " " << newOnes;
    }
    if (newOnes > 0 && newOnes < 5) ++inCommit;
    (newOnes == 5 ? sawNew : sawEarlier) += 1;
    if (sig == SIGTERM) {
      EXPECT_EQ(newFiles(dir.path), std::vector<std::string>{}) << what;
    }
  }
  std::printf(
      "killed runs: %d left the new outputs, %d the earlier ones, %d a KILL in the renames\n",
      sawNew, sawEarlier, inCommit);
}

// A large output written in place (a second hard link keeps it there) has no new file to
// sync ahead: the run completes, and both names show the new work file.
TEST(FaultHarnessTest, ALargeOutputWrittenInPlaceCompletes) {
  const std::string down = manyCallersDown();
  const auto fresh = newOutputs(down);
  ScratchDir dir, outside;
  writeEarlierBoard(dir.path, down);
  ASSERT_EQ(link(dir.file("DOWNLOAD.WRK").c_str(), dir.file("DOWNLOAD.LNK").c_str()), 0);
  const int status = waitBinary(startBinary(dir.path, kArgs, "/dev/null", outside.file("err")));
  EXPECT_EQ(status, 0) << readFile(outside.file("err"));
  EXPECT_EQ(outputsOf(dir.path), fresh);
  EXPECT_EQ(readFile(dir.file("DOWNLOAD.LNK")), fresh.at("DOWNLOAD.WRK"));
}

}  // namespace
}  // namespace quill::test
