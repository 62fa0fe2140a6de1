// quill as the nightly event of a board that keeps working: logs that grow during the run,
// runs that overlap, outputs that clash or cannot be written, files saved on Linux, and the
// warnings and failure lines on standard error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/test_support.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

const std::string kUp =
    logRecord("A.ZIP", "100", "ANN", "03-01-1992") + logRecord("B.ZIP", "50", "BOB", "03-02-1992");
const std::string kDown = logRecord("C.ZIP", "200", "BOB", "04-01-1992");

// Waits at most seconds for a file to hold the text.
bool fileShows(const std::string& path, const std::string& text, int seconds = kDeadlineSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (readFile(path).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A board that appends records, some of them in two writes, while quill reads the log: no run
// fails, and each counts a whole-record prefix of the log.
TEST(LiveBoardTest, GrowingLogNeverEndsTheRun) {
  ScratchDir dir, outside;
  std::string start;
  for (int i = 0; i < 20000; ++i)
    start += logRecord("F" + std::to_string(i), "10", "U" + std::to_string(i % 50), "03-03-1992");
  writeFile(dir.file("QUILL.DEF"), defFile());
  writeFile(dir.file("UP.WHO"), start);
  writeFile(dir.file("DOWN.WHO"), kDown);
  std::atomic<bool> stop{false};
  std::thread board([&] {
    int log = open(dir.file("UP.WHO").c_str(), O_WRONLY | O_APPEND);
    for (int i = 0; !stop; ++i) {
      std::string record = logRecord("N" + std::to_string(i), "10", "NEW", "03-04-1992");
      size_t half = i % 2 ? record.size() / 2 : record.size();  // every other one in two parts
      if (write(log, record.data(), half) < 0) break;
      // The second part follows some milliseconds later, well inside the run's wait of about
      // 2 s for a record in progress.
      if (half < record.size()) std::this_thread::sleep_for(std::chrono::milliseconds(2 + i % 19));
      if (half < record.size() && write(log, record.data() + half, record.size() - half) < 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    close(log);
  });
  struct Stop {
    std::atomic<bool>& stop;
    std::thread& board;
    ~Stop() {
      stop = true;
      board.join();
    }
  } stopBoard{stop, board};
  for (int run = 0; run < 6; ++run) {
    int status = waitBinary(startBinary(dir.path, {}, "/dev/null", outside.file("err")));
    ASSERT_EQ(status, 0) << "run " << run << ": " << readFile(outside.file("err"));
    std::string work = readFile(dir.file("UPLOAD.WRK"));
    EXPECT_NE(work.find("\"U0\",400,4000\r\n"), std::string::npos) << run;
  }
}

// A second run on the same board waits for the first one's lock, says so once, then runs.
TEST(LiveBoardTest, ARunWaitsForTheRunInProgress) {
  ScratchDir dir, outside;
  writeBoard(dir.path, kUp, kDown);
  int held = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  pid_t quill = startBinary(dir.path, {}, "/dev/null", outside.file("err"));
  bool waited = fileShows(outside.file("err"), "waiting");
  EXPECT_FALSE(fileExists(dir.file("BULLET1"))) << "the run did not wait";
  close(held);
  EXPECT_TRUE(waited);
  EXPECT_EQ(waitBinary(quill), 0);
  EXPECT_EQ(readFile(outside.file("err")),
            "quill: waiting for another run on this board to finish\n");
  EXPECT_TRUE(fileExists(dir.file("BULLET1")));
  EXPECT_EQ(listFiles(dir.path),
            (std::vector<std::string>{"BULLET1", "BULLET1C", "DOWN.WHO", "DOWNLOAD.WRK",
                                      "QUILL.DEF", "UP.WHO", "UPLOAD.WRK"}));
}

// A wrapper that takes the board's lock (its folder) and runs quill with it (as flock(1) does):
// quill finds the lock held through a descriptor of its own and runs at once instead of waiting for
// itself.
TEST(LiveBoardTest, ALockHeldByTheWrapperIsTheRunsOwn) {
  ScratchDir dir, outside;
  writeBoard(dir.path, kUp, kDown);
  int held = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);  // inherited by the child
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  pid_t quill = startBinary(dir.path, {}, "/dev/null", outside.file("err"));
  close(held);
  EXPECT_EQ(waitBinary(quill), 0);
  EXPECT_EQ(readFile(outside.file("err")), "");
  EXPECT_TRUE(fileExists(dir.file("BULLET1C")));
}

// Two runs started together: the second waits for the first, and the bulletin is exactly the
// one a single run writes. The upload log is a pipe, so the test decides when each run reads.
TEST(LiveBoardTest, TwoRunsTogetherLeaveTheBulletinOfOne) {
  ScratchDir solo, dir, outside;
  for (const std::string& d : {solo.path, dir.path}) {
    writeFile(d + "/QUILL.DEF", defFile());
    writeFile(d + "/DOWN.WHO", kDown);
  }
  writeFile(solo.file("UP.WHO"), kUp);
  ASSERT_EQ(waitBinary(startBinary(solo.path, {}, "/dev/null", outside.file("solo"))), 0);
  ASSERT_EQ(mkfifo(dir.file("UP.WHO").c_str(), 0600), 0);

  pid_t first = startBinary(dir.path, {}, "/dev/null", outside.file("first"));
  int probe = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
  while (flock(probe, LOCK_EX | LOCK_NB) == 0) {  // until the first run holds the lock
    flock(probe, LOCK_UN);
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  close(probe);
  pid_t second = startBinary(dir.path, {}, "/dev/null", outside.file("second"));
  EXPECT_TRUE(fileShows(outside.file("second"), "waiting"));
  for (int run = 0; run < 2; ++run) {  // each run in turn reads the log through the pipe
    int log = openFifoForWriting(dir.file("UP.WHO"));
    ASSERT_GE(log, 0);
    EXPECT_EQ(write(log, kUp.data(), kUp.size()), static_cast<ssize_t>(kUp.size()));
    close(log);
    EXPECT_EQ(waitBinary(run == 0 ? first : second), 0) << run;
  }
  EXPECT_EQ(readFile(outside.file("first")), "");
  EXPECT_EQ(readFile(outside.file("second")),
            "quill: waiting for another run on this board to finish\n");
  for (const char* name : {"BULLET1", "BULLET1C", "UPLOAD.WRK", "DOWNLOAD.WRK"})
    EXPECT_EQ(readFile(dir.file(name)), readFile(solo.file(name))) << name;
}

// Outputs that are one file with each other, or with QUILL.DEF or a log, end the run in 55
// before anything is opened for writing: every file is as it was.
TEST(LiveBoardTest, ClashingOutputsEndIn55WithEveryFileAsItWas) {
  const struct {
    const char* bulletin;
    const char* uploadLog;
    const char* downloadLog;
    std::vector<std::string> earlier;  // outputs of an earlier run, present before this one
    const char* hardLink;              // BULLET1C made a link to this file, when not empty
    const char* line;
  } cases[] = {
      {"DOWNLOAD.WRK",
       "UP.WHO",
       "DOWN.WHO",
       {"UPLOAD.WRK", "DOWNLOAD.WRK"},
       "",
       "DOWNLOAD.WRK (BOARD/DOWNLOAD.WRK), the plain bulletin is also the downloads work file"},
      {"UPLOAD.WRK",
       "UP.WHO",
       "DOWN.WHO",
       {"UPLOAD.WRK", "UPLOAD.WRKC"},
       "",
       "UPLOAD.WRK (BOARD/UPLOAD.WRK), the plain bulletin is also the uploads work file"},
      {"DOWNLOAD.WRK",
       "UP.WHO",
       "DOWN.WHO",
       {},
       "",
       "DOWNLOAD.WRK (BOARD/DOWNLOAD.WRK), the plain bulletin is also the downloads work file"},
      {"download.wrk",
       "UP.WHO",
       "DOWN.WHO",
       {},
       "",
       "download.wrk (BOARD/download.wrk), the plain bulletin is also the downloads work file"},
      {"UP.WH",
       "UP.WHC",
       "DOWN.WHO",
       {"UP.WH"},
       "",
       "UP.WHC (BOARD/UP.WHC), the colour bulletin is also the upload log"},
      {"BULLET1",
       "UP.WHO",
       "DOWN.WHO",
       {"BULLET1", "UPLOAD.WRK"},
       "UPLOAD.WRK",
       "BULLET1C (BOARD/BULLET1C), the colour bulletin is also the uploads work file"},
      {"UP.WHO",
       "UP.WHO",
       "DOWN.WHO",
       {},
       "",
       "UP.WHO (BOARD/UP.WHO), the plain bulletin is also the upload log"},
      {"up.who",
       "UP.WHO",
       "DOWN.WHO",
       {},
       "",
       "up.who (BOARD/UP.WHO), the plain bulletin is also the upload log"},
      {"QUILL.DEF",
       "UP.WHO",
       "DOWN.WHO",
       {},
       "",
       "QUILL.DEF (BOARD/QUILL.DEF), the plain bulletin is also the parameter file"},
      {"BULLET1",
       "UPLOAD.WRK",
       "DOWN.WHO",
       {},
       "",
       "UPLOAD.WRK (BOARD/UPLOAD.WRK), the uploads work file is also the upload log"},
      {"BULLET1",
       "UP.WHO",
       "BULLET1C",
       {},
       "",
       "BULLET1C (BOARD/BULLET1C), the colour bulletin is also the download log"},
      {"BULLET1",
       "UP.WHO",
       "DOWNLOAD.WRK",
       {},
       "",
       "DOWNLOAD.WRK (BOARD/DOWNLOAD.WRK), the downloads work file is also the download log"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    writeFile(dir.file("QUILL.DEF"), dosLines({"B", c.bulletin, c.uploadLog, c.downloadLog, "3",
                                               "F", "N", "01-01-1992", "12-31-1992"}));
    writeFile(dir.file(c.uploadLog), kUp);
    writeFile(dir.file(c.downloadLog), kDown);
    for (const std::string& name : c.earlier) writeFile(dir.file(name), "earlier " + name);
    if (*c.hardLink) {
      ASSERT_EQ(link(dir.file(c.hardLink).c_str(), dir.file("BULLET1C").c_str()), 0);
    }
    auto before = folderContents(dir.path);
    FolderRun run = runInFolder(dir.path);
    EXPECT_EQ(run.status, 55) << c.bulletin;
    EXPECT_EQ(folderContents(dir.path), before) << c.bulletin;
    EXPECT_EQ(replaceAll(run.errors, dir.path, "BOARD"),
              std::string("quill: File already open (error 55): ") + c.line + "\n")
        << c.bulletin;
  }
}

// Standard output redirected into a bulletin or a log: 55, and not one byte of the screen in
// the file.
TEST(LiveBoardTest, StandardOutputIntoAnOutputOrALog) {
  for (const char* target : {"BULLET1", "UP.WHO", "DOWNLOAD.WRK"}) {
    ScratchDir dir, outside;
    writeBoard(dir.path, kUp, kDown);
    writeFile(dir.file("BULLET1"), "earlier bulletin");
    writeFile(dir.file("DOWNLOAD.WRK"), "earlier work");
    auto before = folderContents(dir.path);
    int status = waitBinary(startBinary(dir.path, {}, dir.file(target), outside.file("err")));
    EXPECT_EQ(status, 55) << target;
    EXPECT_EQ(folderContents(dir.path), before) << target;
    std::string line = readFile(outside.file("err"));
    EXPECT_EQ(line.find("quill: File already open (error 55): "), 0u) << line;
    EXPECT_NE(line.find("is also standard output\n"), std::string::npos) << line;
  }
}

// An existing output that cannot be written ends the run in 75 before anything is cut. The
// run is made as an ordinary user, to whom a mode of 0444 means read-only.
TEST(LiveBoardTest, ReadOnlyOutputsEndIn75WithEveryOutputAsItWas) {
  for (const char* readOnly : {"BULLET1C", "DOWNLOAD.WRK"}) {
    ScratchDir dir, outside;
    writeBoard(dir.path, kUp, kDown);
    for (const char* name : {"BULLET1", "BULLET1C", "UPLOAD.WRK", "DOWNLOAD.WRK"})
      writeFile(dir.file(name), std::string("earlier ") + name);
    giveToNobody(dir.path);
    ASSERT_EQ(chmod(dir.file(readOnly).c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
    auto before = folderContents(dir.path);
    int status = waitBinary(startBinary(dir.path, {}, "/dev/null", outside.file("err"), true));
    EXPECT_EQ(status, 75) << readOnly << ": " << readFile(outside.file("err"));
    EXPECT_EQ(folderContents(dir.path), before) << readOnly;
    EXPECT_EQ(
        replaceAll(readFile(outside.file("err")), dir.path, "BOARD"),
        std::string("quill: Path/File access error (error 75): ") + readOnly + " (BOARD/" +
            readOnly + ")\nquill: left as they were: " +
            (readOnly == std::string("BULLET1C") ? "BULLET1" : "BULLET1, BULLET1C, UPLOAD.WRK") +
            "\n");
  }
}

// A QUILL.DEF saved by nano or vi and logs with line-feed line ends: the same files and screen
// as their CR LF twins.
TEST(LiveBoardTest, UnixTextFilesGiveTheSameRunAsTheirDosTwins) {
  const std::string board = std::string(QUILL_GOLDEN_DIR) + "/river_city/board";
  std::map<std::string, std::string> dos, unix;
  for (const std::string& name : listFiles(board)) {
    dos[name] = readFile(board + "/" + name);
    unix[name] = replaceAll(dos[name], "\r\n", "\n");
    ASSERT_NE(unix[name], dos[name]) << name;
  }
  BoardRun a = runBoard(dos), b = runBoard(unix);
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(b.status, 0) << b.errors;
  for (const char* name : {"BULLET1", "BULLET1C", "UPLOAD.WRK", "DOWNLOAD.WRK"})
    EXPECT_EQ(b.file(name), a.file(name)) << name;
  EXPECT_EQ(b.screen.cells, a.screen.cells);
  EXPECT_EQ(b.errors, "");
}

// What is probably a mistake gets one warning line each; the run goes on as it would.
TEST(LiveBoardTest, Warnings) {
  const std::string up = kUp + logRecord("D.ZIP", "5", "CID", "1992-03-03") +
                         logRecord("E.ZIP", "5", "CID", "03-03-1992") +
                         logRecord("F.ZIP", "5", "CID", "3/3/92");
  const std::string def = defFile();
  const struct {
    std::string def, up, down;
    std::string lines;
  } cases[] = {
      {dosLines({"B", "BULLET1", "UP.WHO", "DOWN.WHO", "10", "F", "N", "1992-01-04", "1/4/92"}),
       kUp, kDown,
       "quill: warning: QUILL.DEF: the start date '1992-01-04' is not MM-DD-YYYY\n"
       "quill: warning: QUILL.DEF: the end date '1/4/92' is not MM-DD-YYYY\n"},
      {dosLines({"B", "BULLET1", "UP.WHO", "DOWN.WHO", "10", "F", "N", "12-31-1992", "01-01-1992"}),
       kUp, kDown,
       "quill: warning: QUILL.DEF: the start date 12-31-1992 is after the end date 01-01-1992, "
       "so no record is in range\n"},
      {def, up, kDown,
       "quill: warning: UP.WHO: 2 of 5 records have a date that is not MM-DD-YYYY, the first of "
       "them record 3\n"},
      {def, kUp + "\x1a" + kDown, kDown + "\x1a",
       "quill: warning: UP.WHO: a byte 26 at offset " + std::to_string(kUp.size()) +
           " ends its data; the " + std::to_string(kDown.size()) +
           " bytes after it were not read\n"},
      {dosLines(
           {"B", "BULLET1", "UP.WHO", "DOWN.WHO", "10 20", "F", "N", "01-01-1992", "12-31-1992"}),
       kUp, kDown,
       "quill: warning: QUILL.DEF: value 6 (the ranking key) is read from line 5, not line 6: "
       "each of the nine values goes on a line of its own\n"
       "quill: warning: QUILL.DEF: the start date 'N' is not MM-DD-YYYY\n"},
      {dosLines({"B", "BULLET1", "UP.WHO", "DOWN.WHO", "10", "F", "N", "02-29-1900", "02-30-1992"}),
       kUp, kDown,
       "quill: warning: QUILL.DEF: the start date 02-29-1900 is no day of the calendar\n"
       "quill: warning: QUILL.DEF: the end date 02-30-1992 is no day of the calendar\n"},
      {defFile("-5"), kUp, kDown,
       "quill: warning: QUILL.DEF: the top count -5 is below 1, so the bulletins list no caller\n"},
      {defFile("0.5"), kUp, kDown,
       "quill: warning: QUILL.DEF: the top count .5 is below 1, so the bulletins list no caller\n"},
      {def + dosLines({"", "  ", "TOP 20"}), kUp, kDown,
       "quill: warning: QUILL.DEF: line 12 holds a value after the nine; it is not read\n"},
      {replaceAll(def, "12-31-1992", "12-31-1992, 20"), kUp, kDown,
       "quill: warning: QUILL.DEF: line 9 holds more than the end date; the rest is not read\n"},
      {"\xEF\xBB\xBF" + def, kUp, "\xEF\xBB\xBF" + kDown,
       "quill: warning: QUILL.DEF: starts with a UTF-8 byte-order mark, read as part of the "
       "board name\n"
       "quill: warning: DOWN.WHO: starts with a UTF-8 byte-order mark, read as part of the "
       "first record\n"},
  };
  for (const auto& c : cases) {
    BoardRun run = runBoard({{"QUILL.DEF", c.def}, {"UP.WHO", c.up}, {"DOWN.WHO", c.down}});
    EXPECT_EQ(run.status, 0) << c.lines;
    EXPECT_EQ(run.errors, c.lines);
    EXPECT_TRUE(run.has("BULLET1C")) << c.lines;
  }
}

// A failed run names what failed: the error, the file as QUILL.DEF writes it and where it was
// looked for, for an error of a log's records the record, what the failed pass noticed, and
// the outputs it left as they were.
TEST(LiveBoardTest, FailureLines) {
  const std::string isoDown = logRecord("C.ZIP", "200", "BOB", "1992-04-01");
  const struct {
    std::map<std::string, std::string> board;
    int status;
    std::string lines;
  } cases[] = {
      {{{"QUILL.DEF", defFile()}, {"DOWN.WHO", kDown}},
       53,
       "quill: File not found (error 53): UP.WHO (BOARD/UP.WHO)\n"
       "quill: left as they were: BULLET1, BULLET1C, UPLOAD.WRK, DOWNLOAD.WRK\n"},
      {{{"QUILL.DEF", defFile()}, {"UP.WHO", kUp}},
       53,
       "quill: File not found (error 53): DOWN.WHO (BOARD/DOWN.WHO)\n"
       "quill: left as they were: BULLET1, BULLET1C, DOWNLOAD.WRK\n"},
      {{{"QUILL.DEF", defFile()}, {"UP.WHO", kUp + "\r\n"}, {"DOWN.WHO", kDown}},
       62,
       "quill: Input past end of file (error 62): UP.WHO (BOARD/UP.WHO) at record 3\n"
       "quill: left as they were: BULLET1, BULLET1C, UPLOAD.WRK, DOWNLOAD.WRK\n"},
      {{{"QUILL.DEF", defFile()}, {"UP.WHO", kUp}, {"DOWN.WHO", isoDown + "\r\n"}},
       62,
       "quill: warning: DOWN.WHO: 1 of 1 records have a date that is not MM-DD-YYYY, the first "
       "of them record 1\n"
       "quill: Input past end of file (error 62): DOWN.WHO (BOARD/DOWN.WHO) at record 2\n"
       "quill: left as they were: BULLET1, BULLET1C, DOWNLOAD.WRK\n"},
      {{{"QUILL.DEF", defFile()},
        {"UP.WHO", kUp + logRecord("X", "3E38", "ANN", "03-03-1992") +
                       logRecord("Y", "3E38", "ANN", "03-04-1992") + kUp},
        {"DOWN.WHO", kDown}},
       6,
       "quill: Overflow (error 6): UP.WHO (BOARD/UP.WHO) at record 4, the byte count of ANN is "
       "beyond the range of a count\n"
       "quill: left as they were: BULLET1, BULLET1C, UPLOAD.WRK, DOWNLOAD.WRK\n"},
      // The records after the failing one, in its batch, are not in the pass's warnings.
      {{{"QUILL.DEF", defFile()},
        {"UP.WHO", kUp + logRecord("W", "1", "ANN", "1992-03-03") +
                       logRecord("X", "3E38", "ANN", "03-03-1992") +
                       logRecord("Y", "3E38", "ANN", "03-04-1992") +
                       logRecord("Z", "1", "BOB", "1992-03-05") +
                       logRecord("Z", "1", "BOB", "1992-03-06")},
        {"DOWN.WHO", kDown}},
       6,
       "quill: warning: UP.WHO: 1 of 5 records have a date that is not MM-DD-YYYY, the first of "
       "them record 3\n"
       "quill: Overflow (error 6): UP.WHO (BOARD/UP.WHO) at record 5, the byte count of ANN is "
       "beyond the range of a count\n"
       "quill: left as they were: BULLET1, BULLET1C, UPLOAD.WRK, DOWNLOAD.WRK\n"},
      {{{"QUILL.DEF", defFile()},
        {"UP.WHO", kUp},
        {"DOWN.WHO", logRecord("X", "5E18", "ANN", "04-03-1992") +
                         logRecord("Y", "5E18", "BOB", "04-04-1992")}},
       6,
       "quill: Overflow (error 6): DOWN.WHO (BOARD/DOWN.WHO) at record 2, the byte total of the "
       "pass is beyond the 64-bit range\n"
       "quill: left as they were: BULLET1, BULLET1C, DOWNLOAD.WRK\n"},
      {{{"QUILL.DEF", dosLines({"RIVER, CITY", "BULLET1", "UP.WHO", "DOWN.WHO", "10", "F", "N",
                                "01-01-1992", "12-31-1992"})},
        {"UP.WHO", kUp},
        {"DOWN.WHO", kDown}},
       53,
       "quill: warning: QUILL.DEF: value 2 (the bulletin name) is read from line 1, not line 2: "
       "each of the nine values goes on a line of its own\n"
       "quill: warning: QUILL.DEF: the start date 'N' is not MM-DD-YYYY\n"
       "quill: warning: QUILL.DEF: the top count 0 is below 1, so the bulletins list no caller\n"
       "quill: File not found (error 53): BULLET1 (BOARD/BULLET1)\n"
       "quill: left as they were: CITY, CITYC, UPLOAD.WRK, DOWNLOAD.WRK\n"},
      {{{"QUILL.DEF", defFile("10", "F", "N", "B", "NO\\SUCH\\BULLET")},
        {"UP.WHO", kUp},
        {"DOWN.WHO", kDown}},
       76,
       "quill: Path not found (error 76): NO\\SUCH\\BULLET (BOARD/NO/SUCH/BULLET)\n"},
      {{{"QUILL.DEF", defFile("1E99")}, {"UP.WHO", kUp}, {"DOWN.WHO", kDown}},
       6,
       "quill: Overflow (error 6): QUILL.DEF (BOARD/QUILL.DEF)\n"},
      {{{"QUILL.DEF", defFile("10", "F", "N", "B", "BAD*NAME")},
        {"UP.WHO", kUp},
        {"DOWN.WHO", kDown}},
       64,
       "quill: Bad file name (error 64): BAD*NAME\n"
       "quill: left as they were: UPLOAD.WRK, DOWNLOAD.WRK\n"},
  };
  for (const auto& c : cases) {
    BoardRun run = runBoard(c.board);
    EXPECT_EQ(run.status, c.status) << c.lines;
    EXPECT_EQ(replaceAll(run.errors, run.dir->path, "BOARD"), c.lines);
  }
}

}  // namespace
}  // namespace quill::test
