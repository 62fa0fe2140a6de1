// The options beyond the one bulletin, in whole runs of the executable: another parameter
// file, another period, names left out, the bulletins as a web page.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>

#include "tests/test_support.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

// A day n days before today in the local time zone, as MM-DD-YYYY and as YYYYMMDD: worked out
// with the C library's own calendar, apart from the program's.
struct Day {
  std::string text;
  int key = 0;
  int year = 0;
};
Day daysAgo(int n) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  t.tm_mday -= n;
  t.tm_hour = 12;  // away from a change of summer time
  std::mktime(&t);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &t);
  return {text, (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday, t.tm_year + 1900};
}

std::string parameterFile(const std::string& bulletin, const std::string& start,
                          const std::string& end) {
  return dosLines({"TEST BBS", bulletin, "UP.WHO", "DOWN.WHO", "3", "F", "N", start, end});
}

// The callers of a work file, in its order.
std::vector<std::string> callers(const std::string& work) {
  std::vector<std::string> names;
  for (size_t at = 0; at < work.size(); at = work.find("\r\n", at) + 2)
    names.push_back(work.substr(at + 1, work.find('"', at + 1) - at - 1));
  return names;
}

int run(const std::string& dir, const std::vector<std::string>& args, const std::string& out,
        const std::string& err) {
  return waitBinary(startBinary(dir, args, out, err));
}

// -f reads another parameter file of the board; the run is that file's: its bulletins, its
// name on the parameter screen, in the help screen and in the failure line.
TEST(OptionsRunTest, AnotherParameterFile) {
  ScratchDir board, outside;
  writeBoard(board.path, logRecord("A.ZIP", "100", "ANN", "03-01-1992"),
             logRecord("B.ZIP", "200", "BOB", "04-01-1992"),
             parameterFile("BULLET1", "01-01-1992", "12-31-1992"));
  writeFile(board.file("MONTH.DEF"), parameterFile("BULLET2", "03-01-1992", "03-31-1992"));
  EXPECT_EQ(run(outside.path, {"-C", board.path, "-f", "MONTH.DEF"}, outside.file("out"),
                outside.file("err")),
            0);
  EXPECT_EQ(readFile(outside.file("err")), "");
  EXPECT_FALSE(fileExists(board.file("BULLET1")));
  EXPECT_NE(readFile(board.file("BULLET2")).find("ANN"), std::string::npos);
  EXPECT_EQ(readFile(board.file("DOWNLOAD.WRK")), "");  // BOB's download is out of March
  EXPECT_NE(readFile(outside.file("out")).find(" MONTH.DEF parameters\r\n"), std::string::npos);

  fs::remove(outside.file("out"));
  EXPECT_EQ(run(board.path, {"--parameters=NOPE.DEF"}, outside.file("out"), outside.file("err")),
            53);
  EXPECT_EQ(replaceAll(readFile(outside.file("err")), board.path, "BOARD"),
            "quill: File not found (error 53): NOPE.DEF (BOARD/NOPE.DEF)\n");
  const std::string stream = readFile(outside.file("out"));
  EXPECT_NE(stream.find("\r\n*** ERROR! NOPE.DEF maybe Screwed up ***\r\n NOPE.DEF format is:"),
            std::string::npos);
}

// --from, --to and --period take the place of the file's dates, as MM-DD-YYYY texts: the
// parameter screen shows them and the passes count the records between them.
TEST(OptionsRunTest, Periods) {
  const int ages[] = {0, 3, 20, 40, 400};
  std::string log;
  for (int age : ages)
    log += logRecord("F.ZIP", "10", "AGE" + std::to_string(age), daysAgo(age).text);
  const Day today = daysAgo(0);
  const std::string thisMonth = today.text.substr(0, 2) + "-01-" + today.text.substr(6);
  const std::string lastYear = std::to_string(today.year - 1);
  const struct {
    std::vector<std::string> args;
    std::string start, end;
  } cases[] = {
      {{"--from=-0"}, today.text, "12-31-1992"},
      {{"--from=-0", "--to=today"}, today.text, today.text},
      {{"--period=week"}, daysAgo(6).text, today.text},
      {{"--from=-25", "--to=-10"}, daysAgo(25).text, daysAgo(10).text},
      {{"--from=" + daysAgo(40).text.substr(6) + "-" + daysAgo(40).text.substr(0, 5),
        "--to=yesterday"},
       daysAgo(40).text,
       daysAgo(1).text},
      {{"--period=month"}, thisMonth, today.text},
      {{"--period=year"}, "01-01-" + today.text.substr(6), today.text},
      {{"--period=last-year"}, "01-01-" + lastYear, "12-31-" + lastYear},
  };
  for (const auto& c : cases) {
    ScratchDir board, outside;
    writeBoard(board.path, log, log, parameterFile("BULLET1", "01-01-1992", "12-31-1992"));
    ASSERT_EQ(run(board.path, c.args, outside.file("out"), outside.file("err")), 0) << c.args[0];
    const std::string stream = readFile(outside.file("out"));
    EXPECT_NE(stream.find(" START DATE: " + c.start + "\r\n"), std::string::npos) << c.args[0];
    EXPECT_NE(stream.find("   END DATE: " + c.end + "\r\n"), std::string::npos) << c.args[0];
    const int from = std::stoi(c.start.substr(6) + c.start.substr(0, 2) + c.start.substr(3, 2));
    const int to = std::stoi(c.end.substr(6) + c.end.substr(0, 2) + c.end.substr(3, 2));
    std::set<std::string> counted, expected;
    for (int age : ages)
      if (daysAgo(age).key >= from && daysAgo(age).key <= to)
        expected.insert("AGE" + std::to_string(age));
    for (const std::string& name : callers(readFile(board.file("UPLOAD.WRK"))))
      counted.insert(name);
    EXPECT_EQ(counted, expected) << c.args[0];
  }
}

// --work-dir keeps a run's work files apart: the monthly run writes its own in the folder it
// names, and the nightly run's stay as they were. A folder that is not there is found before
// anything is written.
TEST(OptionsRunTest, WorkFilesInAFolderOfTheirOwn) {
  ScratchDir board, outside;
  const std::string log = logRecord("A.ZIP", "1", "ANN", "03-03-1992");
  writeBoard(board.path, log, log, parameterFile("BULLET1", "01-01-1992", "12-31-1992"));
  for (const char* name : {"UPLOAD.WRK", "DOWNLOAD.WRK"}) writeFile(board.file(name), "nightly");
  fs::create_directory(board.file("MONTH"));
  ASSERT_EQ(run(board.path, {"-q", "--work-dir=MONTH"}, "/dev/null", outside.file("err")), 0)
      << readFile(outside.file("err"));
  for (const char* name : {"UPLOAD.WRK", "DOWNLOAD.WRK"}) {
    EXPECT_EQ(readFile(board.file(name)), "nightly") << name;
    EXPECT_EQ(readFile(board.file(std::string("MONTH/") + name)), "\"ANN\",1,1\r\n") << name;
  }
  EXPECT_NE(readFile(board.file("BULLET1")).find("ANN"), std::string::npos);
  const auto before = folderContents(board.path);
  EXPECT_EQ(run(board.path, {"-q", "--work-dir=NONE"}, "/dev/null", outside.file("err")), 76);
  EXPECT_EQ(folderContents(board.path), before);
}

// A warning about the dates names where each came from: the option, or the parameter file.
TEST(OptionsRunTest, DateWarningsNameTheirSource) {
  const std::string warning = "quill: warning: the start date ";
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--from=12-01-1992"},
       warning + "12-01-1992 (--from) is after the end date 06-30-1992 (QUILL.DEF), so no "
                 "record is in range\n"},
      {{"--to=1991-12-31"},
       warning + "03-01-1992 (QUILL.DEF) is after the end date 12-31-1991 (--to), so no record "
                 "is in range\n"},
      {{"--from=02-02-1992", "--to=02-01-1992"},
       warning + "02-02-1992 (--from) is after the end date 02-01-1992 (--to), so no record is "
                 "in range\n"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    ScratchDir board, outside;
    const std::string log = logRecord("A.ZIP", "1", "ANN", "03-03-1992");
    writeBoard(board.path, log, log, parameterFile("BULLET1", "03-01-1992", "06-30-1992"));
    ASSERT_EQ(run(board.path, c.args, "/dev/null", outside.file("err")), 0);
    EXPECT_EQ(readFile(outside.file("err")), c.line);
  }
}

// The periods on days that cross a month's or a year's end, with the clock set there by
// faketime(1): last month in January is December of the year before. (Under the sanitizers
// faketime's library comes before theirs, which they accept when told so.)
TEST(OptionsRunTest, PeriodsAtTheTurnOfTheYear) {
  if (std::system("command -v faketime > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "faketime is not installed (tools/run-tests installs it)";
  const struct {
    const char* now;
    const char* period;
    const char* start;
    const char* end;
  } cases[] = {
      {"2027-01-15 12:00:00", "last-month", "12-01-2026", "12-31-2026"},
      {"2028-03-01 12:00:00", "last-month", "02-01-2028", "02-29-2028"},
      {"2027-01-03 12:00:00", "week", "12-28-2026", "01-03-2027"},
      {"2027-01-01 12:00:00", "last-year", "01-01-2026", "12-31-2026"},
  };
  for (const auto& c : cases) {
    ScratchDir board, outside;
    writeBoard(board.path, logRecord("A.ZIP", "1", "DEC", "12-31-2026"),
               logRecord("B.ZIP", "1", "JAN", "01-02-2027"),
               parameterFile("BULLET1", "01-01-1992", "12-31-1992"));
    const std::string line =
        "cd '" + board.path + "' && ASAN_OPTIONS=verify_asan_link_order=0 faketime '" + c.now +
        "' '" QUILL_BINARY "' --period=" + c.period + " > '" + outside.file("out") + "'";
    ASSERT_EQ(std::system(line.c_str()), 0) << c.now;
    const std::string stream = readFile(outside.file("out"));
    EXPECT_NE(stream.find(std::string(" START DATE: ") + c.start + "\r\n"), std::string::npos)
        << c.now << " " << c.period;
    EXPECT_NE(stream.find(std::string("   END DATE: ") + c.end + "\r\n"), std::string::npos)
        << c.now << " " << c.period;
  }
}

// A bad date, period or exclusion file is a usage error: two lines, status 2, no file touched.
TEST(OptionsRunTest, UsageErrors) {
  const std::string tryHelp = "\nTry 'quill --help'.\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--from=02-30-2026"}, "invalid date '02-30-2026' for --from: there is no such day"},
      {{"--to=-100001"}, "invalid date '-100001' for --to: give -N with N from 0 to 100000"},
      {{"--from=1/1/26"},
       "invalid date '1/1/26' for --from: give MM-DD-YYYY, YYYY-MM-DD, today, yesterday or -N"},
      {{"--period=week", "--from=today"}, "--period cannot be given with --from or --to"},
      {{"--to=today", "--period=month"}, "--period cannot be given with --from or --to"},
      {{"--period=fortnight"},
       "invalid period 'fortnight': give week, month, last-month, year or last-year"},
      {{"--exclude-file=NOPE"}, "cannot read the exclusion file 'NOPE': No such file or directory"},
      {{"-f"}, "option requires an argument -- 'f'"},
      {{"--html="}, "give a file name for --html"},
  };
  for (const auto& c : cases) {
    ScratchDir board, outside;
    writeBoard(board.path, logRecord("A.ZIP", "100", "ANN", "03-01-1992"), "");
    const auto before = folderContents(board.path);
    EXPECT_EQ(run(board.path, c.args, outside.file("out"), outside.file("err")), 2) << c.args[0];
    EXPECT_EQ(readFile(outside.file("err")), "quill: " + c.err + tryHelp);
    EXPECT_EQ(readFile(outside.file("out")), "") << c.args[0];
    EXPECT_EQ(folderContents(board.path), before) << c.args[0];
  }
}

// Names left out get no row in either bulletin: the callers below move up, and each section
// still lists its top count. The summaries, the work files and the sysop rule are as before.
TEST(OptionsRunTest, ExcludedNames) {
  std::string up, down;
  const char* names[] = {"JANE ROE", "SYSOP", "AL", "BO", "CY"};
  for (int i = 0; i < 5; ++i)
    for (int n = 0; n < 5 - i; ++n) {
      up += logRecord("U.ZIP", "10", names[i], "03-01-1992");
      down += logRecord("D.ZIP", "10", names[i], "04-01-1992");
    }
  const struct {
    std::vector<std::string> args;
    std::string file;  // the exclusion file, when not empty
  } cases[] = {
      {{"-x", "  jane roe "}, ""},
      {{"--exclude=JANE ROE", "-x", "NOBODY"}, ""},
      {{"--exclude-file=OUT.TXT"},
       "# co-sysops and test accounts\r\n\r\n   \r\nJane Roe\r\n#AL\r\n"},
      {{"--exclude-file=OUT.TXT"}, "# LF lines\nJANE ROE\n"},
  };
  for (const auto& c : cases) {
    ScratchDir board, outside;
    writeBoard(board.path, up, down, parameterFile("BULLET1", "01-01-1992", "12-31-1992"));
    if (!c.file.empty()) writeFile(board.file("OUT.TXT"), c.file);
    ASSERT_EQ(run(board.path, c.args, "/dev/null", outside.file("err")), 0) << c.args[0];
    EXPECT_EQ(readFile(outside.file("err")), "");
    for (const char* bulletin : {"BULLET1", "BULLET1C"}) {
      const std::string text = readFile(board.file(bulletin));
      EXPECT_EQ(text.find("JANE ROE"), std::string::npos) << bulletin << " " << c.args[0];
      // Uploads: SYSOP takes his rank unshown, as ever; AL and BO fill it. Downloads: SYSOP,
      // AL and BO. CY is fourth in both, below the top three.
      for (const char* listed : {"AL ", "BO "}) {
        size_t first = text.find(listed), second = text.find(listed, first + 1);
        EXPECT_NE(second, std::string::npos) << bulletin << " lacks " << listed;
      }
      EXPECT_EQ(text.find("CY "), std::string::npos) << bulletin << " " << c.args[0];
    }
    const std::string plain = readFile(board.file("BULLET1"));
    EXPECT_NE(plain.find("TEST BBS Top 3 Uploaders"), std::string::npos);
    EXPECT_NE(plain.find("   15 Files, 150 Bytes uploaded by 5 users"), std::string::npos);
    EXPECT_EQ(callers(readFile(board.file("UPLOAD.WRK"))),
              (std::vector<std::string>{"JANE ROE", "SYSOP", "AL", "BO", "CY"}));
  }
}

std::string pageTitle(const std::string& board, const std::string& start, const std::string& end) {
  return board + ": top uploaders and downloaders, " + start + " to " + end;
}

int checkPage(const std::string& page, const std::string& colour, const std::string& title,
              const std::string& browser = "", const std::string& scratch = "",
              const std::string& bars = "") {
  std::string line = "python3 '" QUILL_SOURCE_DIR "/tests/page_check.py' '" + page + "' '" +
                     colour + "' \"" + title + "\"";
  if (!browser.empty()) line += " --browser '" + browser + "' '" + scratch + "'";
  if (!bars.empty()) line += " --bars " + bars;
  return std::system(line.c_str());
}

bool havePython() { return std::system("command -v python3 > /dev/null 2>&1") == 0; }

// --html writes the colour bulletin as a web page: it parses, fetches nothing, and shows each
// character of the bulletin in the colour its sequences give it. Names are escaped, CP437 bytes
// are their glyphs, and the title names the board and the period.
TEST(OptionsRunTest, WebPage) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed: the page's parser is missing";
  ScratchDir board, outside;
  copyFiles(std::string(QUILL_GOLDEN_DIR) + "/river_city/board", board.path);
  fs::create_directory(board.file("www"));
  ASSERT_EQ(run(board.path, {"-q", "--html=www/top.html"}, "/dev/null", outside.file("err")), 0);
  EXPECT_EQ(checkPage(board.file("www/top.html"), board.file("BULLET1C"),
                      pageTitle("RIVER CITY BBS", "01-01-1991", "01-31-1991")),
            0);
  EXPECT_EQ(listFiles(board.file("www")), std::vector<std::string>{"top.html"});

  ScratchDir hostile;
  writeBoard(hostile.path, logRecord("A.ZIP", "100", "A<B&C \x82\xE9", "03-01-1992"),
             logRecord("B.ZIP", "5", "Q>R", "04-01-1992"),
             parameterFile("BULLET1", "01-01-1992", "12-31-1992"));
  ASSERT_EQ(run(hostile.path, {"-q", "--html=page.html"}, "/dev/null", outside.file("err")), 0);
  const std::string page = readFile(hostile.file("page.html"));
  EXPECT_NE(page.find("A&lt;B&amp;C \u00e9\u0398"), std::string::npos);
  EXPECT_EQ(page.find("A<B"), std::string::npos);
  EXPECT_EQ(checkPage(hostile.file("page.html"), hostile.file("BULLET1C"),
                      pageTitle("TEST BBS", "01-01-1992", "12-31-1992")),
            0);
}

// The page is an output like the others: checked against the others before the first pass,
// and written by a completed run only, so a failed run leaves the previous page.
TEST(OptionsRunTest, WebPageIsAnOutput) {
  ScratchDir board, outside;
  writeBoard(board.path, logRecord("A.ZIP", "100", "ANN", "03-01-1992"),
             logRecord("B.ZIP", "5", "BOB", "04-01-1992"));
  writeFile(board.file("page.html"), "previous");
  writeFile(board.file("out.json"), "previous");
  fs::remove(board.file("DOWN.WHO"));
  EXPECT_EQ(run(board.path, {"-q", "--html=page.html", "--json=out.json"}, "/dev/null",
                outside.file("err")),
            53);
  EXPECT_EQ(readFile(board.file("page.html")), "previous");
  EXPECT_EQ(readFile(board.file("out.json")), "previous");  // the export is one as well
  EXPECT_EQ(run(board.path, {"-q", "--json=UPLOAD.WRK"}, "/dev/null", outside.file("err")), 55);
  EXPECT_EQ(replaceAll(readFile(outside.file("err")), board.path, "BOARD"),
            "quill: File already open (error 55): UPLOAD.WRK (BOARD/UPLOAD.WRK), the uploads "
            "work file is also the JSON export\n");

  writeFile(board.file("DOWN.WHO"), "");
  const auto before = folderContents(board.path);
  EXPECT_EQ(run(board.path, {"-q", "--html=BULLET1"}, "/dev/null", outside.file("err")), 55);
  EXPECT_EQ(replaceAll(readFile(outside.file("err")), board.path, "BOARD"),
            "quill: File already open (error 55): BULLET1 (BOARD/BULLET1), the plain bulletin is "
            "also the web page\n");
  EXPECT_EQ(folderContents(board.path), before);
}

// The page in a real browser: the text Chromium builds from it is the bulletin's, and its
// screenshot is not blank.
TEST(OptionsRunTest, WebPageInABrowser) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed: the page's parser is missing";
  std::string browser;
  for (const char* name : {"chromium", "chromium-browser"})
    if (std::system(("command -v " + std::string(name) + " > /dev/null 2>&1").c_str()) == 0)
      browser = name;
  if (browser.empty()) GTEST_SKIP() << "no Chromium on this machine (tools/run-tests installs it)";
  ScratchDir board, outside;
  for (const std::string& name : listFiles(QUILL_SOURCE_DIR "/example"))
    writeFile(board.file(name), readFile(QUILL_SOURCE_DIR "/example/" + name));
  ASSERT_EQ(run(board.path, {"-q", "--html=top.html"}, "/dev/null", outside.file("err")), 0);
  // Nine uploaders listed (SYSOP's rank is his, unshown), ten downloaders.
  EXPECT_EQ(checkPage(board.file("top.html"), board.file("BULLET1C"),
                      pageTitle("THE LAMPLIGHTER'S EXCHANGE", "01-01-1992", "06-30-1992"), browser,
                      outside.path, "9,10"),
            0);
}

}  // namespace
}  // namespace quill::test
