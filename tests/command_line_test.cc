// The command line of the executable: help, version, usage errors, -C and -q.

#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_support.h"

namespace quill::test {
namespace {

const std::string kUp = logRecord("A.ZIP", "100", "ANN", "03-01-1992");
const std::string kDown = logRecord("B.ZIP", "200", "BOB", "04-01-1992");

// Everything but a run: the exact standard output, standard error and status, and a board
// (in the current folder) that no file of was touched.
TEST(CommandLineTest, OptionsThatDoNotRun) {
  const std::string usageError = "\nTry 'quill --help'.\n";
  const struct {
    std::vector<std::string> args;
    std::string out, err;
    int status;
  } cases[] = {
      {{"--help"}, usageText(), "", 0},
      {{"-h"}, usageText(), "", 0},
      {{"-q", "--help"}, usageText(), "", 0},
      {{"--version"}, "quill " QUILL_VERSION "\n", "", 0},
      {{"-V"}, "quill " QUILL_VERSION "\n", "", 0},
      {{"--vers"}, "quill " QUILL_VERSION "\n", "", 0},
      {{"-Z"}, "", "quill: invalid option -- 'Z'" + usageError, 2},
      {{"--bogus"}, "", "quill: unrecognized option '--bogus'" + usageError, 2},
      {{"board"}, "", "quill: unexpected argument 'board'" + usageError, 2},
      {{"-q", "board"}, "", "quill: unexpected argument 'board'" + usageError, 2},
      {{"--help", "-Z"}, "", "quill: invalid option -- 'Z'" + usageError, 2},
      {{"-C"}, "", "quill: option requires an argument -- 'C'" + usageError, 2},
      {{"--directory"}, "", "quill: option '--directory' requires an argument" + usageError, 2},
      {{"-C", "/no/such/board"},
       "",
       "quill: cannot change to directory '/no/such/board': No such file or directory" + usageError,
       2},
      {{"--quiet=yes"}, "", "quill: option '--quiet' doesn't allow an argument" + usageError, 2},
      {{"-qZ"}, "", "quill: invalid option -- 'Z'" + usageError, 2},
      {{"-w"}, "", "quill: option requires an argument -- 'w'" + usageError, 2},
      {{"--wait=ten"},
       "",
       "quill: invalid wait 'ten': give whole seconds, 0 to 86400" + usageError,
       2},
      {{"-w", "-1"},
       "",
       "quill: invalid wait '-1': give whole seconds, 0 to 86400" + usageError,
       2},
      {{"--wait="}, "", "quill: invalid wait '': give whole seconds, 0 to 86400" + usageError, 2},
      {{"--charset=latin1"},
       "",
       "quill: invalid character set 'latin1': give utf-8 or ascii" + usageError,
       2},
      {{"--charset"}, "", "quill: option '--charset' requires an argument" + usageError, 2},
      {{"--wait=86401"},
       "",
       "quill: invalid wait '86401': give whole seconds, 0 to 86400" + usageError,
       2},
      {{"--wait=86400", "--help"}, usageText(), "", 0},  // the top of the range is taken
      {{"-w", "0", "--help"}, usageText(), "", 0},
      // The words of --charset in either case, those of --period as the manual writes them.
      {{"--charset=UTF-8", "--help"}, usageText(), "", 0},
      {{"--charset=Ascii", "--help"}, usageText(), "", 0},
      {{"--period=last-year", "--help"}, usageText(), "", 0},
      {{"--period=Month"},
       "",
       "quill: invalid period 'Month': give week, month, last-month, year or last-year" +
           usageError,
       2},
      {{"--period=YEAR"},
       "",
       "quill: invalid period 'YEAR': give week, month, last-month, year or last-year" + usageError,
       2},
  };
  for (const auto& c : cases) {
    ScratchDir board, outside;
    writeBoard(board.path, kUp, kDown);
    auto before = folderContents(board.path);
    int status =
        waitBinary(startBinary(board.path, c.args, outside.file("out"), outside.file("err")));
    std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(status, c.status) << what;
    EXPECT_EQ(readFile(outside.file("out")), c.out) << what;
    EXPECT_EQ(readFile(outside.file("err")), c.err) << what;
    EXPECT_EQ(folderContents(board.path), before) << what;
  }
}

// The help names what quill does, an example, every option and the manual, in lines that fit
// a terminal of 80 columns without wrapping.
TEST(CommandLineTest, HelpText) {
  std::string help = usageText();
  for (const char* part :
       {"Usage: quill [OPTION]...", "QUILL.DEF", "quill -q -C /srv/bbs", "-C, --directory=DIR",
        "-q, --quiet", "-w, --wait=SECONDS", "--charset=SET", "-f, --parameters=FILE",
        "--from=DATE", "--to=DATE", "--period=NAME", "-x, --exclude=NAME", "--exclude-file=FILE",
        "--html=FILE", "--json=FILE", "--work-dir=DIR", "-h, --help", "-V, --version", "man quill"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  for (size_t at = 0, end; (end = help.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_LE(end - at, 79u) << help.substr(at, end - at);
}

// A board at the root of the file system: the failure line's path has one slash.
TEST(CommandLineTest, PathsAtTheRootHaveOneSlash) {
  if (fileExists("/QUILL.DEF")) GTEST_SKIP() << "a QUILL.DEF lies in /";
  ScratchDir outside;
  EXPECT_EQ(waitBinary(startBinary("/", {"-q"}, "/dev/null", outside.file("err"))), 53);
  EXPECT_EQ(readFile(outside.file("err")),
            "quill: File not found (error 53): QUILL.DEF (/QUILL.DEF)\n");
}

// Several -C options are taken in turn, each relative to the one before, and -C '' changes
// nothing, as make and git have it.
TEST(CommandLineTest, DirectoriesInTurn) {
  ScratchDir root, outside;
  const std::string board = root.path + "/boards/b1";
  std::filesystem::create_directories(board);
  const struct {
    std::string from;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {outside.path, {"-q", "-C", root.path, "-C", "boards", "--directory=b1"}, 0, ""},
      {board, {"-q", "-C", ""}, 0, ""},
      {root.path, {"-q", "-C", "", "-C", "boards/b1", "-C", ""}, 0, ""},
      {outside.path,
       {"-q", "-C", root.path, "-C", "b1"},
       2,
       "quill: cannot change to directory 'b1': No such file or directory\nTry 'quill --help'.\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(board);
    std::filesystem::create_directories(board);
    writeBoard(board, kUp, kDown);
    int status = waitBinary(startBinary(c.from, c.args, "/dev/null", outside.file("err")));
    EXPECT_EQ(status, c.status) << c.args[2];
    EXPECT_EQ(readFile(outside.file("err")), c.err);
    EXPECT_EQ(fileExists(board + "/BULLET1"), c.status == 0) << c.args[2];
  }
}

// -C runs the board in another folder; -q runs it with nothing on standard output: the same
// files as a plain run there, and standard error still says what failed.
TEST(CommandLineTest, DirectoryAndQuiet) {
  ScratchDir plain, other, outside;
  for (const std::string& d : {plain.path, other.path}) writeBoard(d, kUp, kDown);
  ASSERT_EQ(waitBinary(startBinary(plain.path, {}, outside.file("plain"), "/dev/null")), 0);
  EXPECT_NE(readFile(outside.file("plain")).find("DONE!"), std::string::npos);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-q", "-C", other.path},
        std::vector<std::string>{"--quiet", "--directory=" + other.path},
        std::vector<std::string>{"-qC", other.path}}) {
    std::filesystem::remove(outside.file("out"));
    int status =
        waitBinary(startBinary(outside.path, args, outside.file("out"), outside.file("err")));
    EXPECT_EQ(status, 0) << args[0];
    EXPECT_EQ(readFile(outside.file("out")), "") << args[0];
    EXPECT_EQ(readFile(outside.file("err")), "") << args[0];
    EXPECT_EQ(folderContents(other.path), folderContents(plain.path)) << args[0];
  }
  // -C alone: the stream as in the board's own folder.
  ASSERT_EQ(
      waitBinary(startBinary(outside.path, {"-C", other.path}, outside.file("moved"), "/dev/null")),
      0);
  EXPECT_EQ(readFile(outside.file("moved")), readFile(outside.file("plain")));
  // Quiet and failing: no screen, the status and the line on standard error.
  std::filesystem::remove(other.file("DOWN.WHO"));
  int status = waitBinary(startBinary(outside.path, {"-q", "-C", other.path},
                                      outside.file("failed"), outside.file("err")));
  EXPECT_EQ(status, 53);
  EXPECT_EQ(readFile(outside.file("failed")), "");
  EXPECT_EQ(readFile(outside.file("err")),
            "quill: File not found (error 53): DOWN.WHO (" + other.path +
                "/DOWN.WHO)\nquill: left as they were: BULLET1, BULLET1C, DOWNLOAD.WRK\n");
}

}  // namespace
}  // namespace quill::test
