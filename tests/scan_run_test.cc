// The passes over the logs: the date filter, the progress display, log endings and limits.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/test_support.h"

namespace quill::test {
namespace {

std::string records(std::initializer_list<std::array<std::string, 4>> list) {
  std::string out;
  for (const auto& r : list) out += logRecord(r[0], r[1], r[2], r[3]);
  return out;
}

BoardRun runLogs(const std::string& up, const std::string& down,
                 const std::string& def = defFile()) {
  return runBoard({{"QUILL.DEF", def}, {"UP.WHO", up}, {"DOWN.WHO", down}});
}

// Both bounds are in range; a day outside either is not, and does not advance the ordinal.
TEST(ScanRunTest, DateRangeIsInclusive) {
  BoardRun run = runLogs(records({{"A", "1", "OUT", "12-31-1991"},
                                  {"B", "2", "ANN", "01-01-1992"},
                                  {"C", "4", "BOB", "12-31-1992"},
                                  {"D", "8", "OUT", "01-01-1993"}}),
                         "");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.file("UPLOAD.WRK"), "\"BOB\",1,4\r\n\"ANN\",1,2\r\n");
  EXPECT_EQ(cellsText(run.screen, 9, 4, 13), "RECORD:  2   ");  // rows 10-14 scrolled up by one
  EXPECT_EQ(run.file("DOWNLOAD.WRK"), "");                      // an empty log: an empty work file
}

// The first and last dates follow file order, not the calendar, and span both passes.
TEST(ScanRunTest, FirstAndLastDatesInFileOrder) {
  BoardRun run =
      runLogs(records({{"A", "1", "ANN", "05-05-1992"}, {"B", "1", "BOB", "02-02-1992"}}),
              records({{"C", "1", "CID", "03-03-1992"}, {"D", "1", "OUT", "03-03-1999"}}));
  ASSERT_EQ(run.status, 0);
  std::string bulletin = run.file("BULLET1");
  EXPECT_NE(bulletin.find("From: 05-05-1992 To: 02-02-1992\r\n"), std::string::npos);
  EXPECT_NE(bulletin.find("From: 05-05-1992 To: 03-03-1992\r\n"), std::string::npos);
}

// No in-range upload: the downloads pass supplies the first date; a downloads pass with none
// keeps the last date of the uploads.
TEST(ScanRunTest, DatesWhenAPassHasNoRecordInRange) {
  BoardRun run = runLogs(records({{"A", "1", "OUT", "01-01-1980"}}),
                         records({{"C", "1", "CID", "03-03-1992"}}));
  std::string bulletin = run.file("BULLET1");
  EXPECT_NE(
      bulletin.find("   0 Files, 0 Bytes uploaded by 0 users\r\n \r\n         From:  To: \r\n"),
      std::string::npos);
  EXPECT_NE(bulletin.find("From: 03-03-1992 To: 03-03-1992"), std::string::npos);
  run = runLogs(records({{"C", "1", "CID", "03-03-1992"}}),
                records({{"A", "1", "OUT", "01-01-1980"}}));
  EXPECT_NE(
      run.file("BULLET1").find(" 0 Files, 0 Bytes downloaded by 0 users\r\n \r\n         From: "
                               "03-03-1992 To: 03-03-1992"),
      std::string::npos);
}

// Each record's values are written over the previous one's: rows 11 and 12 are fixed width,
// a shorter size or date leaves the end of a longer earlier one visible.
TEST(ScanRunTest, ProgressDisplayCells) {
  BoardRun run =
      runLogs(records({{"VERYLONGNAME.ZIP", "1234567", std::string(25, 'U'), "01-02-1992"},
                       {"A.ZIP", "5", "AL", "1-3-1992"}}),
              "");
  ASSERT_EQ(run.status, 0);
  // After the finish block's scroll every row stands one higher.
  EXPECT_EQ(cellsText(run.screen, 8, 1, 10), "UPLOADS - ");
  EXPECT_EQ(cellsText(run.screen, 9, 4, 13), "RECORD:  2   ");
  EXPECT_EQ(cellsText(run.screen, 10, 4, 30), " NAME : AL" + std::string(20, ' '));
  EXPECT_EQ(cellsText(run.screen, 11, 4, 22), " FILE : A.ZIP" + std::string(9, ' '));
  EXPECT_EQ(cellsText(run.screen, 12, 4, 18), "BYTES :  5 34567  ");
  EXPECT_EQ(cellsText(run.screen, 13, 4, 20), " DATE : 1-3-199292  ");
  EXPECT_EQ(run.screen.at(9, 4).attribute, 15);
  EXPECT_EQ(run.screen.at(9, 13).attribute, 14);
  EXPECT_EQ(run.screen.at(10, 12).attribute, 13);
  EXPECT_EQ(run.screen.at(11, 12).attribute, 12);
  EXPECT_EQ(run.screen.at(12, 12).attribute, 11);
  EXPECT_EQ(run.screen.at(13, 12).attribute, 10);
  EXPECT_EQ(cellsText(run.screen, 8, 40, 12), "DOWNLOADS - ");
  EXPECT_EQ(cellsText(run.screen, 9, 43, 8), "        ");  // an empty downloads log shows nothing
  // The tally uses the whole name even though the screen shows 20 characters.
  EXPECT_EQ(run.file("UPLOAD.WRK").substr(0, 27), "\"" + std::string(25, 'U') + "\"");
}

// The display shows the last record counted even when the read buffer it was cut from has
// since been filled again many times over, with records out of range.
TEST(ScanRunTest, TheLastRecordShownOutlivesItsReadBuffer) {
  std::string log;
  for (int i = 0; i < 3000; ++i)
    log += logRecord("F" + std::to_string(i) + ".ZIP", std::to_string(i),
                     "CALLER " + std::to_string(i % 7), "01-02-1992");
  for (int i = 0; i < 5000; ++i) log += logRecord("LATER.ZIP", "9", "SOMEONE ELSE", "01-02-1999");
  BoardRun run = runLogs(log, "");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(cellsText(run.screen, 9, 4, 14), "RECORD:  3000 ");
  EXPECT_EQ(cellsText(run.screen, 10, 4, 28), " NAME : CALLER 3" + std::string(12, ' '));
  EXPECT_EQ(cellsText(run.screen, 11, 4, 20), " FILE : F2999.ZIP   ");
  EXPECT_EQ(cellsText(run.screen, 12, 4, 14), "BYTES :  2999 ");
  EXPECT_EQ(cellsText(run.screen, 13, 4, 18), " DATE : 01-02-1992");
}

// Users equal in files and bytes stay in the order they first appear in the log, however the
// records are read (whole, or one odd record field by field).
TEST(ScanRunTest, TiesKeepTheOrderOfFirstAppearance) {
  const char* names[] = {"ZED", "AMY", "MOE", "BEA", "KIT", "ANN", "LOU", "DEE",
                         "RAY", "IDA", "GUS", "FAY", "TED", "EVE", "JOE", "OLA"};
  std::string log, expected;
  for (int i = 0; i < 40; ++i) {
    const std::string name = names[(i * 7) % 16] + std::to_string(i / 16);
    log += i == 20 ? "\"F.ZIP\", 10 ,\"" + name + "\",\"01-02-1992\",\"2400\"\r\n"
                   : logRecord("F.ZIP", "10", name, "01-02-1992");
    expected += "\"" + name + "\",1,10\r\n";
  }
  BoardRun run = runLogs(log, "");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.file("UPLOAD.WRK"), expected);
}

struct EndingCase {
  const char* name;
  std::string downloadLog;
  int status;
};

// Logs that end in an extra empty line, in blanks, or inside a record end the run with error
// 62 in the downloads pass; the uploads results stay complete.
TEST(ScanRunTest, LogEndings) {
  const std::string good = logRecord("A", "1", "ANN", "03-03-1992");
  const EndingCase cases[] = {
      {"clean", good, 0},
      {"no final line end", good.substr(0, good.size() - 2), 0},
      {"byte 26 after the last line",
       good + "\x1a"
              "garbage",
       0},
      {"extra empty line", good + "\r\n", 62},
      {"blanks after the last line", good + "   ", 62},
      {"inside a record", good + "\"B\",2,\"BOB\"\r\n", 62},
  };
  for (const EndingCase& c : cases) {
    BoardRun run = runLogs(good, c.downloadLog);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.file("UPLOAD.WRK"), "\"ANN\",1,1\r\n") << c.name;
    EXPECT_EQ(run.has("DOWNLOAD.WRK"), c.status == 0) << c.name;
    // A failed run puts no bulletin in place: with none before, there is none after.
    EXPECT_EQ(run.has("BULLET1C"), c.status == 0) << c.name;
    if (c.status == 0) {
      EXPECT_TRUE(run.file("BULLET1C").ends_with("[0m\r\n")) << c.name;
    }
  }
}

// The uploads work file was finished in its pass and goes in place; the bulletins, which the
// downloads pass would have finished, stay as the earlier run left them.
TEST(ScanRunTest, MissingDownloadLogLeavesTheUploadsWorkFileAndThePreviousBulletins) {
  BoardRun run = runBoard({{"QUILL.DEF", defFile()},
                           {"UP.WHO", logRecord("A", "1", "ANN", "03-03-1992")},
                           {"DOWNLOAD.WRK", "earlier run\r\n"},
                           {"BULLET1", "earlier bulletin\r\n"}});
  EXPECT_EQ(run.status, 53);
  EXPECT_EQ(run.file("UPLOAD.WRK"), "\"ANN\",1,1\r\n");
  EXPECT_EQ(run.file("DOWNLOAD.WRK"), "earlier run\r\n");
  EXPECT_EQ(run.file("BULLET1"), "earlier bulletin\r\n");
  EXPECT_FALSE(run.has("BULLET1C"));
  EXPECT_NE(run.errors.find("quill: left as they were: BULLET1, BULLET1C, DOWNLOAD.WRK\n"),
            std::string::npos)
      << run.errors;
  // The help screen is written in the pass's colour 7, from where the uploads summary ended.
  EXPECT_EQ(run.screen.foreground, 7);
}

// A board with more callers than a small table holds: every user of the pass is counted and
// listed in the work file, in the order of the exchange sort, and the top ones reach the
// bulletins.
TEST(ScanRunTest, TwoThousandFiveHundredUsers) {
  struct User {
    std::string name;
    int files, bytes;
  };
  std::vector<User> users;
  std::string log;
  for (int i = 0; i < 2500; ++i) {
    users.push_back({"USER" + std::to_string(i), 1 + i % 7, 0});
    for (int k = 0; k < users.back().files; ++k) {
      int size = 10 * ((i * 31 + k) % 13);
      users.back().bytes += size;
      log += logRecord("F", std::to_string(size), users.back().name, "03-03-1992");
    }
  }
  // The reference: full sweeps of neighbour exchanges, by files, ties by bytes.
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (size_t i = 0; i + 1 < users.size(); ++i)
      if (users[i].files < users[i + 1].files ||
          (users[i].files == users[i + 1].files && users[i + 1].bytes > users[i].bytes)) {
        std::swap(users[i], users[i + 1]);
        exchanged = true;
      }
  }
  std::string work;
  for (const User& u : users)
    work +=
        "\"" + u.name + "\"," + std::to_string(u.files) + "," + std::to_string(u.bytes) + "\r\n";

  BoardRun run = runLogs(log, "");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.file("UPLOAD.WRK"), work);
  std::string bulletin = run.file("BULLET1");
  EXPECT_NE(bulletin.find(" Top 10 Uploaders (by Files)"), std::string::npos);
  EXPECT_NE(bulletin.find("by 2500 users"), std::string::npos);
  size_t rows = bulletin.find("BYTES\r\n \r\n") + 10;
  for (size_t i = 0; i < 10; ++i) {
    std::string name = users[i].name + std::string(20 - users[i].name.size(), ' ');
    EXPECT_EQ(bulletin.substr(rows, 20), name) << i;
    rows = bulletin.find("\r\n", rows) + 2;
  }
  EXPECT_EQ(bulletin.substr(rows, 3), " \r\n");  // the downloads section follows the tenth row
}

TEST(ScanRunTest, TotalBeyond32BitsIsWrittenExactly) {
  std::string log;
  for (int i = 0; i < 200; ++i)
    log += logRecord("F", "16000000", "USER" + std::to_string(i), "03-03-1992");
  BoardRun run = runLogs(log, log);
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.file("BULLET1").find("200 Files, 3200000000 Bytes uploaded by"), std::string::npos);
  EXPECT_NE(run.file("BULLET1C").find(" 3200000000 "), std::string::npos);
  EXPECT_EQ(cellsText(run.screen, 16, 40, 36), "Downloads: 200  Bytes: 3200000000   ");
}

}  // namespace
}  // namespace quill::test
