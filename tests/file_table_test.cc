#include "textio/file_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/test_support.h"
#include "textio/field_reader.h"
#include "textio/file_items.h"
#include "textio/run_error.h"

namespace quill {
namespace {

using test::readFile;
using test::ScratchDir;
using test::writeFile;

TEST(FileTableTest, WriteThenReadBack) {
  ScratchDir dir;
  FileTable files;
  openFile(files, dir.file("OUT"), 2, FileMode::Write);
  putText(files, 2, "abc");
  putNumber(files, 2, 12.0f);
  putNumber(files, 2, -3.0f);
  endLine(files, 2);
  putRecord(files, 2, {Text("JANE ROE"), 3.0f, 405120.0f});
  putRecord(files, 2, {Text(""), -1.5f, 0.5f});
  closeAllFiles(files);  // the output goes in place
  EXPECT_EQ(readFile(dir.file("OUT")), "abc 12 -3 \r\n\"JANE ROE\",3,405120\r\n\"\",-1.5,.5\r\n");
  // A file opened for write and closed without output is empty.
  openFile(files, dir.file("OUT"), 2, FileMode::Write);
  closeAllFiles(files);
  EXPECT_EQ(readFile(dir.file("OUT")), "");
}

// An output closed (its sync under way) and then written again holds the second writing.
TEST(FileTableTest, AnOutputWrittenAgainAfterItsClose) {
  ScratchDir dir;
  FileTable files;
  for (const char* text : {"first", "second"}) {
    openFile(files, dir.file("OUT"), 2, FileMode::Write);
    putText(files, 2, text);
    closeFile(files, 2);
  }
  EXPECT_EQ(readFile(dir.file("OUT")), "");  // nothing is in place before the commit
  closeAllFiles(files);
  EXPECT_EQ(readFile(dir.file("OUT")), "second");
}

// The files a commit replaces are held across its renames and let go after: none is left
// open, and a reader of an old one still reads it whole.
TEST(FileTableTest, ReplacedFilesAreLetGo) {
  ScratchDir dir;
  auto descriptors = [] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      ++n;
    return n;
  };
  writeFile(dir.file("A"), std::string(300000, 'a'));
  writeFile(dir.file("B"), "old b");
  std::ifstream reader(dir.file("A"));
  const size_t before = descriptors();
  FileTable files;
  for (const char* name : {"A", "B"}) {
    openFile(files, dir.file(name), 2, FileMode::Write);
    putText(files, 2, std::string("new ") + name);
    closeFile(files, 2);
  }
  closeAllFiles(files);
  EXPECT_EQ(descriptors(), before);
  EXPECT_EQ(readFile(dir.file("A")), "new A");
  EXPECT_EQ(readFile(dir.file("B")), "new B");
  const std::string old((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
  EXPECT_EQ(old, std::string(300000, 'a'));
}

// Appending starts at the first byte 26 among the last 128 bytes, else at the end.
TEST(FileTableTest, AppendModes) {
  struct Case {
    std::string before, written, after;
  };
  std::string longTail = "x\x1a" + std::string(200, 'y');  // the 26 lies before the last 128
  const Case cases[] = {
      {"abc\x1a", "de", "abcde"}, {"abc\x1a\x1a", "d", "abcd\x1a"}, {"abc", "de", "abcde"},
      {"", "de", "de"},           {longTail, "z", longTail + "z"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    writeFile(dir.file("B"), c.before);
    FileTable files;
    openFile(files, dir.file("B"), 3, FileMode::Append);
    putText(files, 3, c.written);
    closeFile(files, 3);
    EXPECT_EQ(readFile(dir.file("B")), c.after);
  }
  ScratchDir dir;  // a missing file is created
  FileTable files;
  openFile(files, dir.file("NEW"), 3, FileMode::Append);
  putText(files, 3, "n");
  closeAllFiles(files);
  EXPECT_EQ(readFile(dir.file("NEW")), "n");
}

TEST(FileTableTest, HandleErrors) {
  ScratchDir dir;
  writeFile(dir.file("IN"), "a,b");
  FileTable files;
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, dir.file("IN"), 0, FileMode::Read); }), 52);
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, dir.file("IN"), 256, FileMode::Read); }), 52);
  EXPECT_EQ(test::errorNumberOf([&] { readTextField(files, 1); }), 52);
  EXPECT_EQ(test::errorNumberOf([&] { atEnd(files, 9); }), 52);
  EXPECT_EQ(test::errorNumberOf([&] { closeFile(files, 7); }),
            0);  // closing a closed handle does nothing
  openFile(files, dir.file("IN"), 1, FileMode::Read);
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, dir.file("IN"), 1, FileMode::Read); }), 55);
  EXPECT_EQ(test::errorNumberOf([&] { putText(files, 1, "x"); }), 54);
  // A file open under another number cannot be opened for write or append.
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, dir.file("IN"), 2, FileMode::Write); }), 55);
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, dir.file("IN"), 2, FileMode::Append); }), 55);
  EXPECT_EQ(readFile(dir.file("IN")), "a,b");  // refused before anything was cut
  openFile(files, dir.file("OUT"), 2, FileMode::Write);
  EXPECT_EQ(test::errorNumberOf([&] { readTextField(files, 2); }), 62);
  EXPECT_EQ(test::errorNumberOf([&] { atEnd(files, 2); }), 54);
  closeAllFiles(files);
  // Closed numbers may be opened again.
  openFile(files, dir.file("IN"), 1, FileMode::Read);
  EXPECT_EQ(readTextField(files, 1), "a");
}

TEST(FileTableTest, OpenErrorsMapToTheTable) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("SUB"));
  FileTable files;
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, dir.file("MISSING"), 1, FileMode::Read); }),
            53);
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, dir.file("NODIR/X"), 1, FileMode::Read); }),
            76);
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, dir.file("NODIR/X"), 2, FileMode::Write); }),
            76);
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, dir.file("SUB"), 1, FileMode::Read); }), 75);
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, dir.file("SUB"), 2, FileMode::Write); }), 75);
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, dir.file("SUB"), 2, FileMode::Append); }),
            75);
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, "", 1, FileMode::Read); }), 52);
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, "A*B", 1, FileMode::Read); }), 64);
  EXPECT_EQ(test::errorNumberOf([&] { openFile(files, "LPT1:", 2, FileMode::Write); }), 64);
  for (int h = 1; h <= 255; ++h) EXPECT_FALSE(files.handles[static_cast<size_t>(h)]) << h;
}

// No descriptor left for another file: "Too many files". In a child, so the limit stays there.
TEST(FileTableTest, TooManyFiles) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own to check the throw";
#endif
  ScratchDir dir;
  pid_t pid = fork();
  if (pid == 0) {
    rlimit limit{64, 64};
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> fillers;
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) fillers.push_back(fd);
    FileTable files;
    int number = 0;
    try {
      openFile(files, dir.file("NEW"), 2, FileMode::Write);
    } catch (const RunError& e) {
      for (int fd : fillers) close(fd);
      number = e.number;
    }
    _exit(number);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 67);
}

// A short write is "Disk full"; the handle still closes, and close reports nothing twice.
TEST(FileTableTest, DiskFull) {
  FileTable files;
  openFile(files, "/dev/full", 2, FileMode::Write);
  putText(files, 2, "abc");
  EXPECT_EQ(test::errorNumberOf([&] { closeFile(files, 2); }), 61);
  EXPECT_FALSE(files.handles[2]);
  openFile(files, "/dev/full", 2, FileMode::Write);
  EXPECT_EQ(test::errorNumberOf([&] { putText(files, 2, std::string(1 << 20, 'x')); }), 61);
  EXPECT_EQ(test::errorNumberOf([&] { closeAllFiles(files); }), 0);
}

// A regular file is read as it stood at the open: what a writer appends later is left for
// the next run, except the rest of a line the writer had begun.
TEST(FileTableTest, ReadsTheFileAsItWasAtTheOpen) {
  ScratchDir dir;
  writeFile(dir.file("LOG"), "\"A\",1\r\n");
  FileTable files;
  openFile(files, dir.file("LOG"), 1, FileMode::Read);
  {
    std::ofstream more(dir.file("LOG"), std::ios::app | std::ios::binary);
    more << "\"B\",2\r\n";
  }
  EXPECT_EQ(readTextField(files, 1), "A");
  EXPECT_EQ(readNumberField(files, 1), 1.0f);
  EXPECT_TRUE(atEnd(files, 1));
  closeFile(files, 1);

  // The open finds half a line; its writer goes on with it and ends it a moment later.
  writeFile(dir.file("LOG"), "\"A\",1\r\n\"B\",");
  openFile(files, dir.file("LOG"), 1, FileMode::Read);
  {
    std::ofstream more(dir.file("LOG"), std::ios::app | std::ios::binary);
    more << "2";
  }
  // The writer ends the line once the reader has taken all of its snapshot, so the read is
  // at its end, waiting for the line, or about to.
  const int fd = files.handles[1]->fd;
  const off_t snapshot = files.handles[1]->input->readLimit;
  std::thread writer([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(test::kDeadlineSeconds);
    while (lseek(fd, 0, SEEK_CUR) < snapshot && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::ofstream more(dir.file("LOG"), std::ios::app | std::ios::binary);
    more << "\r\n\"C\",3\r\n";
  });
  struct Join {
    std::thread& thread;
    ~Join() { thread.join(); }
  } join{writer};
  EXPECT_EQ(readTextField(files, 1), "A");
  EXPECT_EQ(readNumberField(files, 1), 1.0f);
  EXPECT_EQ(readTextField(files, 1), "B");
  EXPECT_EQ(readNumberField(files, 1), 2.0f);
  EXPECT_TRUE(atEnd(files, 1));  // the line after it came later
  closeFile(files, 1);
}

// Line feeds and no carriage return in the first 64 KB: a Unix text file, each line feed read
// as CR LF. A file with any carriage return there (even after 40 KB of Unix lines) is read as
// a DOS file, stray line feeds and all; one whose first carriage return lies past the first
// 64 KB stays a Unix file.
TEST(FileTableTest, UnixTextFiles) {
  struct Case {
    std::string bytes;
    std::vector<std::string> fields;
  };
  std::string far;
  std::vector<std::string> farFields;
  for (int i = 0; i < 35000; ++i) far += "x\n", farFields.push_back("x");
  for (const char* field : {"B", "", "C"}) farFields.push_back(field);  // B CR CR LF, C CR LF
  // 40 KB of Unix lines, then a carriage return inside the window: a DOS file, whose lone line
  // feeds end nothing.
  std::string near;
  for (int i = 0; i < 20000; ++i) near += "x\n";
  const Case cases[] = {
      {"A\nB\n", {"A", "B"}},
      {"\"A\",\"B\"\n\"C\"\n", {"A", "B", "C"}},
      {"A\n\nB\n", {"A", "", "B"}},
      {"A\nB\r\nC\n", {"AB", "C"}},  // a DOS file: the line feed alone ends nothing
      {"\"A\nB\"\n", {"A\r\nB"}},    // inside quotes the widened line end stays
      {far + "B\r\nC\n", farFields},
      {near + "B\r\nC\n", {std::string(20000, 'x') + "B", "C"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    writeFile(dir.file("F"), c.bytes);
    FileTable files;
    openFile(files, dir.file("F"), 1, FileMode::Read);
    std::vector<std::string> got;
    while (!atEnd(files, 1)) got.push_back(readTextField(files, 1));
    EXPECT_EQ(got, c.fields) << c.bytes.substr(0, 40);
    closeFile(files, 1);
  }
}

}  // namespace
}  // namespace quill
