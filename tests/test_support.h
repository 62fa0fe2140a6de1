#pragma once
// Helpers shared by the tests: scratch folders, file contents, screen rows.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/cell_screen.h"
#include "textio/run_error.h"

namespace quill::test {

// How long a test waits for anything before it calls it hung: two thirds of CTest's timeout
// for the whole test, so that a slow machine never reaches it and a hang still fails there.
constexpr int kDeadlineSeconds = QUILL_TEST_TIMEOUT * 2 / 3;

// A new empty folder under the system's temporary folder, removed when the object goes.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  std::string path;
  std::string file(const std::string& name) const { return path + "/" + name; }
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// The characters of a screen row, columns 1 to 80.
std::string rowText(const CellScreen& screen, int row);
// The characters of a row from column from, for count columns.
std::string cellsText(const CellScreen& screen, int row, int from, int count);

// The number of the run-time error that fn raises; 0 when it raises none.
template <typename Fn>
int errorNumberOf(Fn fn) {
  try {
    fn();
  } catch (const RunError& e) {
    return e.number;
  }
  return 0;
}

// Sets the current directory for the object's lifetime.
struct CurrentDirectory {
  explicit CurrentDirectory(const std::string& dir);
  ~CurrentDirectory();
  std::string previous;
};

// The screen as text: 25 rows of CP437 glyphs in UTF-8, 25 rows of two hex digits of
// attribute per cell, then the cursor and the current colour.
std::string screenDump(const CellScreen& screen);

// Every file of a folder with its bytes, to see that a run touched nothing.
std::map<std::string, std::string> folderContents(const std::string& dir);
// Copies the files of one folder into another (not recursive).
void copyFiles(const std::string& from, const std::string& to);
// The names of the files in a folder, sorted.
std::vector<std::string> listFiles(const std::string& dir);

// Runs the quill executable in dir with standard output to stdoutPath and standard error to
// stderrPath; returns the exit status.
int runBinary(const std::string& dir, const std::string& stdoutPath,
              const std::string& stderrPath = "/dev/null");
// The text with every occurrence of from replaced by to (a scratch folder by a fixed name).
std::string replaceAll(std::string text, const std::string& from, const std::string& to);

// The outcome of a whole run inside this process on the board in a folder.
struct FolderRun {
  int status = -1;
  CellScreen screen;
  std::string errors;  // the standard-error lines, each ended by a line feed
};
FolderRun runInFolder(const std::string& dir);
// The same, waiting as long as lineWait for a log's line in progress.
FolderRun runInFolder(const std::string& dir, std::chrono::milliseconds lineWait);

// The same on a board made of the given files, in a scratch folder of its own.
struct BoardRun : FolderRun {
  std::unique_ptr<ScratchDir> dir;
  std::string file(const std::string& name) const { return readFile(dir->file(name)); }
  bool has(const std::string& name) const { return fileExists(dir->file(name)); }
};
BoardRun runBoard(const std::map<std::string, std::string>& board);

// Lines joined with CR LF, the last one ended too: the form of every DOS text file.
std::string dosLines(std::initializer_list<std::string> lines);

// Starts the quill executable in dir with the arguments, standard input from /dev/null and
// standard output and error to the paths; as user nobody when dropRoot and running as root
// (from a copy of the executable that nobody can reach, beside stderrPath).
pid_t startBinary(const std::string& dir, const std::vector<std::string>& args,
                  const std::string& stdoutPath, const std::string& stderrPath,
                  bool dropRoot = false);
// Its exit status; -1 when it was killed, or did not end within seconds (then it is killed).
int waitBinary(pid_t pid, int seconds = kDeadlineSeconds);
// Hands every file of dir, and dir itself, to user nobody when running as root, so that a
// run with dropRoot can write them.
void giveToNobody(const std::string& dir);

// Opens a FIFO, waiting at most seconds for its reader; -1 when none came.
int openFifoForWriting(const std::string& path, int seconds = kDeadlineSeconds);
// True when fd has data (or an end) to read within the milliseconds.
bool readableWithin(int fd, int milliseconds);

// The names of a folder's new files that a run has not put in place (or left behind).
std::vector<std::string> newFiles(const std::string& dir);

// The environment of runs started meanwhile with the fault library preloaded
// (tests/fault_shim.cc), failing the call that fault names (CALL:N[:ERRNO]); mark, when given,
// is made once the fault has been given.
struct FaultEnvironment {
  FaultEnvironment(const std::string& fault, const std::string& mark = "");
  ~FaultEnvironment();
  std::string previousAsan;
};

// A QUILL.DEF of nine values naming UP.WHO and DOWN.WHO, ranking by letter, dates of 1992.
std::string defFile(const std::string& topCount = "10", const std::string& letter = "F",
                    const std::string& sysop = "N", const std::string& bbsName = "TEST BBS",
                    const std::string& bulletin = "BULLET1");
// Writes QUILL.DEF and the two logs it names into a folder.
void writeBoard(const std::string& dir, const std::string& up, const std::string& down,
                const std::string& def = defFile());
// One log record as a board writes it: quoted texts, the size as digits.
std::string logRecord(const std::string& file, const std::string& size, const std::string& user,
                      const std::string& date);

}  // namespace quill::test
