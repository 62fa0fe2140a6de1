// Whole runs on small boards, compared byte for byte with the expected files and screen.
//
// Each folder under golden/ holds board/ (the files the run starts with), expected/ (every
// file the run must leave that differs from board/ or is new), screen.txt (the cell model at
// the end), stdout.txt (the redirected text stream), stderr.txt (the standard-error lines,
// with the board's folder written BOARD) and status.txt (the exit status).
// QUILL_UPDATE_GOLDEN=1 rewrites them from the program: review every change before committing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "driver/run_sequence.h"
#include "tests/test_support.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

bool updating() { return std::getenv("QUILL_UPDATE_GOLDEN") != nullptr; }

void compareOrUpdate(const std::string& expectedPath, const std::string& actual,
                     const std::string& what) {
  if (updating()) {
    writeFile(expectedPath, actual);
    return;
  }
  ASSERT_TRUE(fileExists(expectedPath)) << expectedPath;
  EXPECT_EQ(readFile(expectedPath), actual) << what << " differs from " << expectedPath;
}

// The files a run left: every one must be expected, or unchanged from the board.
void compareFolder(const std::string& caseDir, const std::string& runDir) {
  const std::string board = caseDir + "/board", expected = caseDir + "/expected";
  if (updating()) {
    fs::remove_all(expected);
    fs::create_directories(expected);
    for (const std::string& name : listFiles(runDir)) {
      std::string boardFile = board + "/" + name;
      if (!fileExists(boardFile) || readFile(boardFile) != readFile(runDir + "/" + name))
        writeFile(expected + "/" + name, readFile(runDir + "/" + name));
    }
    return;
  }
  std::set<std::string> wanted;
  for (const std::string& name : listFiles(board)) wanted.insert(name);
  if (fs::exists(expected))
    for (const std::string& name : listFiles(expected)) {
      wanted.insert(name);
      EXPECT_EQ(readFile(expected + "/" + name), readFile(runDir + "/" + name))
          << name << " differs in " << caseDir;
    }
  for (const std::string& name : listFiles(runDir)) {
    EXPECT_TRUE(wanted.count(name)) << "unexpected file " << name << " in " << caseDir;
    if (!fs::exists(expected + "/" + name) && fs::exists(board + "/" + name)) {
      EXPECT_EQ(readFile(board + "/" + name), readFile(runDir + "/" + name))
          << name << " was changed in " << caseDir;
    }
  }
  for (const std::string& name : wanted)
    EXPECT_TRUE(fileExists(runDir + "/" + name)) << name << " missing after " << caseDir;
}

// What an executable run left beside its screen: its status, its standard error and the files.
void compareExecutable(const std::string& caseDir, const std::string& runDir, int status,
                       const std::string& stderrPath) {
  EXPECT_EQ(readFile(caseDir + "/status.txt"), std::to_string(status) + "\n");
  EXPECT_EQ(readFile(caseDir + "/stderr.txt"), replaceAll(readFile(stderrPath), runDir, "BOARD"));
  compareFolder(caseDir, runDir);
}

std::vector<std::string> goldenCases() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(QUILL_GOLDEN_DIR))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

// The run inside this process: the cell model, the exit status and the files.
TEST_P(GoldenRun, CellModelAndFiles) {
  const std::string caseDir = std::string(QUILL_GOLDEN_DIR) + "/" + GetParam();
  ScratchDir scratch;
  copyFiles(caseDir + "/board", scratch.path);
  FolderRun run = runInFolder(scratch.path);
  compareOrUpdate(caseDir + "/status.txt", std::to_string(run.status) + "\n", "exit status");
  compareOrUpdate(caseDir + "/stderr.txt", replaceAll(run.errors, scratch.path, "BOARD"),
                  "standard error");
  compareOrUpdate(caseDir + "/screen.txt", screenDump(run.screen), "screen");
  compareFolder(caseDir, scratch.path);
}

// The real executable with standard output redirected: the text stream and the same files.
TEST_P(GoldenRun, RedirectedExecutable) {
  const std::string caseDir = std::string(QUILL_GOLDEN_DIR) + "/" + GetParam();
  ScratchDir scratch, outside;
  copyFiles(caseDir + "/board", scratch.path);
  int status = runBinary(scratch.path, outside.file("stdout"), outside.file("stderr"));
  compareOrUpdate(caseDir + "/stdout.txt", readFile(outside.file("stdout")), "redirected output");
  if (updating()) return;  // the in-process run writes the expected files
  compareExecutable(caseDir, scratch.path, status, outside.file("stderr"));
}

// With the screen sent to the null device nothing of it is built: the files and the exit
// status must be the same all the same.
TEST_P(GoldenRun, NullDeviceExecutable) {
  if (updating()) return;
  const std::string caseDir = std::string(QUILL_GOLDEN_DIR) + "/" + GetParam();
  ScratchDir scratch, outside;
  copyFiles(caseDir + "/board", scratch.path);
  int status = runBinary(scratch.path, "/dev/null", outside.file("stderr"));
  compareExecutable(caseDir, scratch.path, status, outside.file("stderr"));
}

INSTANTIATE_TEST_SUITE_P(Boards, GoldenRun, ::testing::ValuesIn(goldenCases()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace quill::test
