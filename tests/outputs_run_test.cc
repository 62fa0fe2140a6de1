// The output step of each pass: which rows the bulletins list, cells, names and failures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "bulletin/bulletin_cells.h"
#include "bulletin/bulletin_settings.h"
#include "driver/run_sequence.h"
#include "tests/test_support.h"

namespace quill::test {
namespace {

// SYSOP, JANE ROE, JOHN DOE and AL SMITH ranked in that order by files, in both logs.
const std::string kRanking =
    logRecord("A", "40", "SYSOP", "03-03-1992") + logRecord("B", "30", "JANE ROE", "03-03-1992") +
    logRecord("C", "20", "JOHN DOE", "03-03-1992") +
    logRecord("D", "10", "AL SMITH", "03-03-1992") + logRecord("E", "40", "SYSOP", "03-04-1992") +
    logRecord("F", "30", "JANE ROE", "03-04-1992") + logRecord("G", "40", "SYSOP", "03-05-1992");

BoardRun runRanking(const std::string& def) {
  return runBoard({{"QUILL.DEF", def}, {"UP.WHO", kRanking}, {"DOWN.WHO", kRanking}});
}

// The names listed in one section of the plain bulletin, in order.
std::vector<std::string> listedNames(const std::string& bulletin, bool downloads) {
  size_t start = downloads ? bulletin.find("DOWNLOADERS") : 0;
  size_t end = downloads ? bulletin.size() : bulletin.find("DOWNLOADERS");
  std::string section = bulletin.substr(start, end - start);
  section = section.substr(section.find("BYTES\r\n \r\n") + 10);
  std::vector<std::string> names;
  for (size_t pos = 0; pos + 20 <= section.size(); pos = section.find("\r\n", pos) + 2) {
    std::string name = section.substr(pos, 20);
    if (name.find("RIVER") == 0 || name.find(" ") == 0) break;
    names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
  }
  return names;
}

// An exclusion matches without the case of every letter a to z, and of nothing else: each of
// the 256 bytes, alone and between blanks, against the C library's own upper case.
TEST(OutputsRunTest, ExclusionsFoldEveryLetterAndNothingElse) {
  for (int b = 1; b < 256; ++b) {
    const char c = static_cast<char>(b);
    if (c == ' ' || c == '\t') continue;
    const char upper = b >= 'a' && b <= 'z' ? static_cast<char>(std::toupper(b)) : c;
    EXPECT_EQ(excludedKey(Text(" ") + c + "\t"), Text(1, upper)) << b;
  }
  EXPECT_EQ(excludedKey("abcdefghijklmnopqrstuvwxyz"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST(OutputsRunTest, SysopRule) {
  using Names = std::vector<std::string>;
  const Names withSysop = {"SYSOP", "JANE ROE", "JOHN DOE"};
  const Names without = {"JANE ROE", "JOHN DOE"};
  const struct {
    const char* flag;
    Names uploads;
  } cases[] = {
      {"N", without}, {"No", without}, {"n", withSysop}, {"Y", withSysop}, {"\"\"", withSysop}};
  for (const auto& c : cases) {
    BoardRun run = runRanking(defFile("3", "F", c.flag));
    ASSERT_EQ(run.status, 0) << c.flag;
    std::string bulletin = run.file("BULLET1");
    EXPECT_EQ(listedNames(bulletin, false), c.uploads) << c.flag;
    EXPECT_EQ(listedNames(bulletin, true), withSysop) << c.flag;  // downloads always list SYSOP
    EXPECT_NE(bulletin.find("TEST BBS Top 3 Uploaders (by Files)"), std::string::npos);
    size_t colourRows = 0;
    for (size_t p = 0;
         (p = run.file("BULLET1C").find("\x1b[1;33;40mSYSOP ", p)) != std::string::npos; ++p)
      ++colourRows;
    EXPECT_EQ(colourRows, c.uploads.size() == 3 ? 2u : 1u) << c.flag;
    EXPECT_NE(run.file("UPLOAD.WRK").find("\"SYSOP\",3,120"),
              std::string::npos);  // the work file lists all
  }
}

TEST(OutputsRunTest, TopCounts) {
  using Names = std::vector<std::string>;
  const struct {
    const char* top;
    const char* title;
    Names downloads;
  } cases[] = {
      {"0", "TOP 0 DOWNLOADERS", {}},
      {"-2", "TOP-2 DOWNLOADERS", {}},
      {"2.5", "TOP 2.5 DOWNLOADERS", {"SYSOP", "JANE ROE"}},
      {"10", "TOP 4 DOWNLOADERS", {"SYSOP", "JANE ROE", "JOHN DOE", "AL SMITH"}},
      {"4", "TOP 4 DOWNLOADERS", {"SYSOP", "JANE ROE", "JOHN DOE", "AL SMITH"}},
  };
  for (const auto& c : cases) {
    BoardRun run = runRanking(defFile(c.top));
    ASSERT_EQ(run.status, 0) << c.top;
    std::string bulletin = run.file("BULLET1");
    EXPECT_NE(bulletin.find(c.title), std::string::npos) << c.top;
    EXPECT_EQ(listedNames(bulletin, true), c.downloads) << c.top;
    if (c.downloads.empty()) {  // the section ends with line 9
      EXPECT_TRUE(bulletin.ends_with("FILES        BYTES\r\n \r\n")) << c.top;
    }
  }
}

TEST(OutputsRunTest, Cells) {
  EXPECT_EQ(nameCell(""), std::string(19, ' '));
  EXPECT_EQ(nameCell("AL"), "AL" + std::string(18, ' '));
  EXPECT_EQ(nameCell(std::string(30, 'x')), std::string(20, 'x'));
  EXPECT_EQ(nameCell(std::string(32767, 'x')), std::string(20, 'x'));
  EXPECT_EQ(countCell(3, 10), "         3");
  EXPECT_EQ(countCell(12345678, 10), "234568E+07");  // the exponent form loses its left end
  EXPECT_EQ(countCell(12345678, 12), "1.234568E+07");
  EXPECT_EQ(countCell(-1.5f, 12), "        -1.5");
}

TEST(OutputsRunTest, EmptyAndLongNames) {
  std::string log = logRecord("A", "5", "", "03-03-1992") +
                    logRecord("B", "1", std::string(30, 'L'), "03-03-1992");
  BoardRun run = runBoard({{"QUILL.DEF", defFile()}, {"UP.WHO", log}, {"DOWN.WHO", ""}});
  ASSERT_EQ(run.status, 0);
  std::string bulletin = run.file("BULLET1");
  EXPECT_NE(bulletin.find("\r\n" + std::string(19, ' ') + "         1              5\r\n"),
            std::string::npos);
  EXPECT_NE(bulletin.find("\r\n" + std::string(20, 'L') + "         1              1\r\n"),
            std::string::npos);
  EXPECT_EQ(run.file("UPLOAD.WRK"), "\"\",1,5\r\n\"" + std::string(30, 'L') + "\",1,1\r\n");
}

TEST(OutputsRunTest, BulletinNameEndingInC) {
  BoardRun run = runRanking(defFile("3", "F", "N", "TEST BBS", "BULLC"));
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(run.has("BULLC"));
  EXPECT_TRUE(run.has("BULLCC"));
  run = runRanking(defFile("3", "F", "N", "TEST BBS", "BULL.TXT"));
  EXPECT_TRUE(run.has("BULL.TXTC"));
}

// A caller typed the name; every caller reads the bulletins. Its control bytes reach them as
// "?" in their columns; the work file, which is data for other tools, keeps every byte, and
// so do the code page 437 letters and lines above 127 and the sysop's own board name.
TEST(OutputsRunTest, HostileNameIsInertInTheBulletins) {
  // ESC, CSI clear, OSC title ended by BEL, BS, CR and LF inside the quotes, NUL (the reader
  // drops it), DEL and two box-drawing bytes.
  const std::string typed("EVIL\x1b[2J\x1b]0;T\x07\x08\r\n\x00\x7f\xc9\xcd", 21);
  const std::string name("EVIL\x1b[2J\x1b]0;T\x07\x08\r\n\x7f\xc9\xcd");
  const std::string cell = "EVIL?[2J?]0;T?????\xc9\xcd";
  const std::string bbs = "\x1b[1;31mRED BBS";
  std::string log = logRecord("A", "100", typed, "03-03-1992");
  BoardRun run =
      runBoard({{"QUILL.DEF", defFile("10", "F", "N", bbs)}, {"UP.WHO", log}, {"DOWN.WHO", log}});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.file("UPLOAD.WRK"), "\"" + name + "\",1,100\r\n");
  EXPECT_EQ(run.file("DOWNLOAD.WRK"), "\"" + name + "\",1,100\r\n");
  const std::string plainRow = cell + "         1            100\r\n";
  const std::string colourRow =
      "\x1b[1;33;40m" + cell + "\x1b[1;36;40m         1   \x1b[1;31;40m         100\r\n";
  std::string plain = run.file("BULLET1"), colour = run.file("BULLET1C");
  EXPECT_EQ(plain,
            dosLines({" ", bbs + " Top 1 Uploaders (by Files)", " ",
                      "   1 Files, 100 Bytes uploaded by 1 users", " ",
                      "         From: 03-03-1992 To: 03-03-1992", "", kColumnHeader, " "}) +
                plainRow +
                dosLines({" ", bbs + " TOP 1 DOWNLOADERS (By Files)", " ",
                          " 1 Files, 100 Bytes downloaded by 1 users", " ",
                          "         From: 03-03-1992 To: 03-03-1992", " ", kColumnHeader, " "}) +
                plainRow);
  EXPECT_EQ(std::count(colour.begin(), colour.end(), '\x07'), 0);
  EXPECT_EQ(std::count(colour.begin(), colour.end(), '\x08'), 0);
  EXPECT_EQ(std::count(colour.begin(), colour.end(), '\x7f'), 0);
  EXPECT_EQ(colour.find("\x1b]"), std::string::npos);
  EXPECT_EQ(colour.find("\x1b[2J"), std::string::npos);
  size_t first = colour.find(colourRow);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(colour.find(colourRow, first + 1), std::string::npos);  // downloads too
  EXPECT_NE(colour.find("\x1b[1;37;40m" + bbs + " TOP"), std::string::npos);
  // Every row stays 45 columns wide.
  EXPECT_EQ(plainRow.size(), 47u);
}

}  // namespace
}  // namespace quill::test
