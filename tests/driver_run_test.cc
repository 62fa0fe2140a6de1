// The driver's screens around the passes: banner, parameter screen, help screen and finish.

#include <gtest/gtest.h>

#include "driver/banner_screens.h"
#include "driver/parameter_screen.h"
#include "driver/run_parameters.h"
#include "tests/test_support.h"

namespace quill::test {
namespace {

// These two logs only have to be present for the eight-line test below: its run ends while still
// reading QUILL.DEF, so neither record reaches an output.
const std::string kUp = logRecord("A.ZIP", "100", "ANN", "03-01-1992");
const std::string kDown = logRecord("B.ZIP", "200", "BOB", "04-01-1992");

// The rule on row 8 fills 71 of the 80 columns, and the cursor must then return to column 1 of
// that same row instead of staying behind the rule.
TEST(DriverRunTest, BannerThenCursorOnRow8) {
  Console console;
  clearScreen(console);
  paintBanner(console);
  EXPECT_EQ(rowText(console.screen, 8), std::string(71, '\xF0') + std::string(9, ' '));
  EXPECT_EQ(console.screen.at(8, 1).attribute, 9);
  EXPECT_EQ(cellsText(console.screen, 1, 1, 30), "MERITBOARD BULLETIN GENERATOR ");
  EXPECT_EQ(console.screen.at(1, 1).attribute, 9);
  EXPECT_EQ(cellsText(console.screen, 2, 1, 25), "            VERSION: 3.1 ");
  // The label "VERSION:" ends in column 20. The blank in column 21 still has the label's colour,
  // and the new colour starts with the 3 in column 22.
  EXPECT_EQ(console.screen.at(2, 21).attribute, 15);
  EXPECT_EQ(console.screen.at(2, 22).attribute, 12);
  EXPECT_EQ(console.screen.at(4, 1).attribute, 10);
  EXPECT_EQ(console.screen.at(6, 1).attribute, 12);
  EXPECT_EQ(cellsText(console.screen, 7, 1, 13), "       Data: ");
  EXPECT_EQ(console.screen.at(7, 14).attribute, 14);
  for (int row = 1; row <= 7; ++row)  // the right half is the parameter screen's
    EXPECT_EQ(cellsText(console.screen, row, 40, 41), std::string(41, ' ')) << row;
  EXPECT_EQ(console.screen.row, 8);
  EXPECT_EQ(console.screen.column, 1);
}

// Reads nine values from a ten-line file, then paints them. The paths stay in their DOS form at
// this stage, and the dates become year-first keys, 01-01-1992 giving 19920101, so that comparing
// text compares dates.
TEST(DriverRunTest, ParameterScreenOfTheWorkedExample) {
  FileTable files;
  RunParameters p;
  ScratchDir dir;
  writeFile(dir.file("QUILL.DEF"),
            dosLines({"SAMPLE BOARD", "BULLET5", "C:\\RBBS\\UPLOAD.WHO", "C:\\RBBS\\DOWNLOAD.WHO",
                      "10", "F", "N", "01-01-1992", "12-31-1992", "a tenth line is never read"}));
  {
    // readRunParameters is given no folder, so the scratch folder has to be the current one while
    // it runs.
    CurrentDirectory here(dir.path);
    readRunParameters(files, p);
  }
  EXPECT_EQ(p.uploadLogPath, "C:\\RBBS\\UPLOAD.WHO");
  EXPECT_EQ(p.topCount, 10);
  EXPECT_EQ(p.listByWord, "Files");
  EXPECT_EQ(p.startKey, "19920101");
  EXPECT_EQ(p.endKey, "19921231");
  EXPECT_FALSE(files.handles[1]);  // closed after the ninth value

  Console console;
  clearScreen(console);
  showRunParameters(console, p);
  const CellScreen& s = console.screen;
  EXPECT_EQ(cellsText(s, 1, 40, 26), "     QUILL.DEF parameters ");
  EXPECT_EQ(s.at(1, 45).attribute, 9);
  // Each label is 13 cells wide from column 40, so the values start at column 53.
  EXPECT_EQ(cellsText(s, 2, 40, 26), "   BBS NAME: SAMPLE BOARD ");
  EXPECT_EQ(s.at(2, 40).attribute, 15);
  EXPECT_EQ(s.at(2, 53).attribute, 14);
  EXPECT_EQ(cellsText(s, 3, 40, 21), "   BULLETIN: BULLET5 ");
  EXPECT_EQ(s.at(3, 53).attribute, 13);
  EXPECT_EQ(cellsText(s, 4, 40, 21), "    RANKING: TOP 10  ");
  // TOP fills columns 53 to 55. The count's colour starts at 56, the blank in front of the digits.
  EXPECT_EQ(s.at(4, 56).attribute, 12);
  EXPECT_EQ(cellsText(s, 5, 40, 19), "    LIST BY: Files ");
  EXPECT_EQ(s.at(5, 53).attribute, 11);
  EXPECT_EQ(cellsText(s, 6, 40, 24), " START DATE: 01-01-1992 ");
  EXPECT_EQ(cellsText(s, 7, 40, 24), "   END DATE: 12-31-1992 ");
  EXPECT_EQ(s.at(7, 53).attribute, 10);
  EXPECT_EQ(s.row, 8);
  EXPECT_EQ(s.column, 1);
  EXPECT_EQ(s.foreground, 10);
}

struct ParameterCase {
  std::vector<std::string> lines;
  std::string letter, word, startKey;
  float topCount;
};

// Odd values are taken without an error. Only an exact B lists by Bytes; f and files become F,
// while b, Files and the empty value are kept as written and list by Files. TEN counts as 0. Keys
// are cut by position: the last four characters, the first two, then the fourth and fifth, so
// 1-5-92 gives 5-92, 1- and -9, and the two characters of 12 are used twice, giving 1212. The
// comma inside quotes does not split the name, or the later values would shift.
TEST(DriverRunTest, ParameterValues) {
  const ParameterCase cases[] = {
      {{"B", "X", "U", "D", "10", "f", "N", "01-01-1992", "1-5-92"}, "F", "Files", "19920101", 10},
      {{"B", "X", "U", "D", "10", "files", "N", "07-04-1992", "x"}, "F", "Files", "19920704", 10},
      {{"B", "X", "U", "D", "10", "B", "N", "1-5-92", "x"}, "B", "Bytes", "5-921--9", 10},
      {{"B", "X", "U", "D", "TEN", "b", "N", "", "x"}, "b", "Files", "", 0},
      {{"B", "X", "U", "D", "2.5", "", "N", "12", "x"}, "", "Files", "1212", 2.5f},
      {{"\"ROE, JANE\"", "X", "U", "D", "1E7", "Files", "N", "x", "x"},
       "Files",
       "Files",
       "xx",
       1e7f},
  };
  for (const ParameterCase& c : cases) {
    ScratchDir dir;
    std::string def;
    for (const std::string& line : c.lines) def += line + "\r\n";
    writeFile(dir.file("QUILL.DEF"), def);
    FileTable files;
    RunParameters p;
    // Declared after the scratch folder, so it is destroyed first, before the folder it points
    // into.
    CurrentDirectory here(dir.path);
    readRunParameters(files, p);
    EXPECT_EQ(p.listByLetter, c.letter) << def;
    EXPECT_EQ(p.listByWord, c.word) << def;
    EXPECT_EQ(p.startKey, c.startKey) << def;
    EXPECT_EQ(p.topCount, c.topCount) << def;
  }
}

// A value that does not fit from its column moves to column 1 of the next row; the next label
// is still placed at its own row and column 40, over the moved value.
TEST(DriverRunTest, LongValuesMoveToTheNextRow) {
  RunParameters p;
  // Columns 53 to 80 hold 28 characters, so 29 is the shortest name that has to move.
  p.bbsName = std::string(29, 'N');
  p.bulletinName = "B";
  p.topCount = 12345678;
  p.listByWord = "Files";
  Console console;
  clearScreen(console);
  showRunParameters(console, p);
  const CellScreen& s = console.screen;
  EXPECT_EQ(cellsText(s, 2, 40, 41), "   BBS NAME: " + std::string(28, ' '));
  // The moved name ends in column 29, short of the BULLETIN label, whose three leading blanks are
  // columns 40 to 42.
  EXPECT_EQ(cellsText(s, 3, 1, 42), std::string(29, 'N') + std::string(10, ' ') + "   ");
  EXPECT_EQ(cellsText(s, 3, 40, 15), "   BULLETIN: B ");
  // A float holds 12345678 exactly; the rounding to seven digits comes from printing it.
  EXPECT_EQ(cellsText(s, 4, 40, 31), "    RANKING: TOP 1.234568E+07  ");
  p.bbsName = std::string(28, 'N');  // exactly fits
  clearScreen(console);
  showRunParameters(console, p);
  EXPECT_EQ(cellsText(console.screen, 2, 53, 28), std::string(28, 'N'));
}

// The error number 53 is also the exit status. The help text starts on row 9, right under the
// banner's rule, and the run must leave no file behind, not even an empty QUILL.DEF.
TEST(DriverRunTest, MissingParameterFile) {
  BoardRun run = runBoard({});
  EXPECT_EQ(run.status, 53);
  EXPECT_EQ(cellsText(run.screen, 9, 1, 42), "*** ERROR! QUILL.DEF maybe Screwed up *** ");
  EXPECT_EQ(cellsText(run.screen, 12, 1, 11), " BBS NAME  ");
  EXPECT_EQ(cellsText(run.screen, 23, 1, 28), "of one of the '.WHO' files. ");
  EXPECT_EQ(run.screen.at(9, 1).attribute, 14);  // the banner's last colour
  EXPECT_EQ(run.screen.row, 24);
  EXPECT_EQ(run.screen.column, 1);
  EXPECT_EQ(run.screen.foreground, 14);
  EXPECT_EQ(listFiles(run.dir->path), std::vector<std::string>{});
}

// Eight values that follow the help screen line for line: the ninth read fails after the
// banner and before the parameter screen. The help screen scrolls the top rows off the cells,
// so the redirected stream, which keeps every line, is what shows the order.
TEST(DriverRunTest, EightLineParameterFile) {
  // The captured streams go to a second folder, so that the listing at the end shows just what the
  // run left on the board.
  ScratchDir board, outside;
  // The list-by value is the one left out: N sits in its place and both dates move up one, which
  // is noticed only when the ninth read finds the end of the file.
  writeFile(board.file("QUILL.DEF"), dosLines({"MY BBS", "BULLET1", "UP.WHO", "DOWN.WHO", "10", "N",
                                               "01-01-1992", "12-31-1992"}));
  writeFile(board.file("UP.WHO"), kUp);
  writeFile(board.file("DOWN.WHO"), kDown);
  EXPECT_EQ(runBinary(board.path, outside.file("out"), outside.file("err")), 62);
  std::string stream = readFile(outside.file("out"));
  size_t banner = stream.find("Data: (555) 555-0142"), help = stream.find("*** ERROR!");
  // npos is the largest size_t, so without these checks a missing help screen would still pass as
  // coming after the banner.
  ASSERT_NE(banner, std::string::npos);
  ASSERT_NE(help, std::string::npos);
  EXPECT_LT(banner, help);
  EXPECT_EQ(stream.find("QUILL.DEF parameters"), std::string::npos);
  // The colon matters: the help screen has its own BBS NAME, followed by blanks, and must not
  // match here.
  EXPECT_EQ(stream.find("BBS NAME: "), std::string::npos);
  EXPECT_EQ(readFile(outside.file("err")),
            "quill: Input past end of file (error 62): QUILL.DEF (" + board.path + "/QUILL.DEF)\n");
  EXPECT_EQ(listFiles(board.path), (std::vector<std::string>{"DOWN.WHO", "QUILL.DEF", "UP.WHO"}));
}

}  // namespace
}  // namespace quill::test
