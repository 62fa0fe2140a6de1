/*
 * Gives the tests their folders, files and screen text, and two ways to run the program: inside
 * this process through runQuill, or as a child that startBinary makes and waitBinary collects.
 * runBoard fills a scratch folder and hands it to runInFolder, which keeps the screen and
 * diagnostics after the run. CurrentDirectory and FaultEnvironment change state that the whole
 * process shares and undo it in their destructors, so their scopes must enclose just the runs that
 * need them. A child takes its environment over at the fork, so a FaultEnvironment must exist
 * before startBinary is called.
 */
#include "tests/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "console/cp437_glyphs.h"
#include "driver/run_sequence.h"

namespace quill::test {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quill-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's in place, so pattern holds the real path
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

ScratchDir::~ScratchDir() {
  // A test may have taken away its folder's permissions, and remove_all needs them to list and
  // unlink the entries. The error_code forms keep a failure from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string readFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, just like an empty file; fileExists
  // tells the two apart.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string rowText(const CellScreen& screen, int row) { return cellsText(screen, row, 1, 80); }

std::string cellsText(const CellScreen& screen, int row, int from, int count) {
  std::string s;
  // Characters stay single bytes as the cell holds them, unlike the UTF-8 of screenDump. Columns
  // count from 1: from 5 with count 3 reads columns 5, 6 and 7.
  for (int c = from; c < from + count; ++c) s += static_cast<char>(screen.at(row, c).character);
  return s;
}

CurrentDirectory::CurrentDirectory(const std::string& dir) {
  // Saved before the change: if the new folder cannot be entered, the constructor throws with the
  // directory unchanged and no destructor runs.
  previous = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
}

CurrentDirectory::~CurrentDirectory() { std::filesystem::current_path(previous); }

std::string screenDump(const CellScreen& screen) {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) out += cp437Utf8(screen.at(r, c).character);
    out += '\n';
  }
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      // Two digits and the ending zero; the padding keeps cells aligned, so attribute 7 is written
      // as 07.
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", screen.at(r, c).attribute);
      out += hex;
    }
    out += '\n';
  }
  out += "cursor " + std::to_string(screen.row) + " " + std::to_string(screen.column) + "\n";
  out += "colour " + std::to_string(screen.foreground) + " " + std::to_string(screen.background) +
         "\n";
  return out;
}

void copyFiles(const std::string& from, const std::string& to) {
  for (const auto& entry : std::filesystem::directory_iterator(from))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> listFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no promised order; sorting makes lists from different folders
  // comparable.
  std::sort(names.begin(), names.end());
  return names;
}

int runBinary(const std::string& dir, const std::string& stdoutPath,
              const std::string& stderrPath) {
  return waitBinary(startBinary(dir, {}, stdoutPath, stderrPath));
}

std::map<std::string, std::string> folderContents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : listFiles(dir)) files[name] = readFile(dir + "/" + name);
  return files;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains from is not
  // replaced again: "a" by "aa" turns "aba" into "aabaa". from must not be empty, as an empty text
  // is found at every position and the loop would not end.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

FolderRun runInFolder(const std::string& dir) { return runInFolder(dir, FileTable().lineWait); }

FolderRun runInFolder(const std::string& dir, std::chrono::milliseconds lineWait) {
  FolderRun result;
  auto run = std::make_unique<RunState>();
  run->errorFd = -1;  // the lines are kept below instead
  run->files.lineWait = lineWait;
  {
    // The block puts the previous directory back as soon as the run ends, even when runQuill
    // throws.
    CurrentDirectory here(dir);
    result.status = runQuill(*run);
  }
  result.screen = run->console.screen;
  for (const std::string& line : run->diagnostics.lines) result.errors += line + "\n";
  return result;
}

BoardRun runBoard(const std::map<std::string, std::string>& board) {
  BoardRun result;
  result.dir = std::make_unique<ScratchDir>();
  for (const auto& [name, bytes] : board) writeFile(result.dir->file(name), bytes);
  // Assigns the FolderRun part alone, leaving dir in place; the folder then lives as long as the
  // result, so its files can still be read.
  static_cast<FolderRun&>(result) = runInFolder(result.dir->path);
  return result;
}

std::string dosLines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

std::string defFile(const std::string& topCount, const std::string& letter,
                    const std::string& sysop, const std::string& bbsName,
                    const std::string& bulletin) {
  // The lines stand in the file's order, not that of the parameters: name and bulletin come first,
  // then the logs, whose names must match those writeBoard uses.
  return dosLines({bbsName, bulletin, "UP.WHO", "DOWN.WHO", topCount, letter, sysop, "01-01-1992",
                   "12-31-1992"});
}

void writeBoard(const std::string& dir, const std::string& up, const std::string& down,
                const std::string& def) {
  writeFile(dir + "/QUILL.DEF", def);
  writeFile(dir + "/UP.WHO", up);
  writeFile(dir + "/DOWN.WHO", down);
}

std::string logRecord(const std::string& file, const std::string& size, const std::string& user,
                      const std::string& date) {
  return "\"" + file + "\"," + size + ",\"" + user + "\",\"" + date + "\",\"2400\"\r\n";
}

int openFifoForWriting(const std::string& path, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // Without a reader this open fails at once with ENXIO, where a blocking one could wait past
    // the deadline. O_CLOEXEC keeps the write end out of executed children, which would otherwise
    // hold it open and keep the reader from seeing the end.
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      // Only the open had to be non-blocking; later writes wait when the pipe is full.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool readableWithin(int fd, int milliseconds) {
  pollfd ready{fd, POLLIN, 0};
  int n;
  // A signal restarts the poll with the full wait. A hang-up also makes n positive, which is how
  // an end counts as readable.
  do n = poll(&ready, 1, milliseconds);
  while (n < 0 && errno == EINTR);
  return n > 0;
}

pid_t startBinary(const std::string& dir, const std::vector<std::string>& args,
                  const std::string& stdoutPath, const std::string& stderrPath, bool dropRoot) {
  std::string binary = QUILL_BINARY;
  // Only root can change user, so for anyone else the flag is cleared and the executable runs from
  // where it is.
  dropRoot = dropRoot && geteuid() == 0;
  if (dropRoot) {  // the build tree may lie in a folder only root can enter
    // With dropRoot, stderrPath must lie in a folder of the test's own, since the copy goes there
    // and the folder's mode is changed.
    std::filesystem::path folder = std::filesystem::path(stderrPath).parent_path();
    binary = (folder / "quill").string();
    std::filesystem::copy_file(QUILL_BINARY, binary,
                               std::filesystem::copy_options::overwrite_existing);
    chmod(folder.c_str(), 0755);
    chmod(binary.c_str(), 0755);
  }
  // Everything the child needs is made before the fork: a child of a process whose other
  // threads allocate (a test's writers) may find the allocator's lock held, and must not
  // allocate before it execs.
  std::vector<char*> argv{binary.data()};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  // The parent leaves here with the child's pid, or with -1 when the fork failed, which waitBinary
  // also answers with -1.
  if (pid != 0) return pid;
  // Opened before chdir and before root is given up: relative paths count from the test's
  // directory, and user nobody needs no right to create these files. Output is appended, so
  // several runs can share a file, while errors start afresh.
  int in = open("/dev/null", O_RDONLY),
      out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644),
      err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Status 126 means the setup failed, 127 that the exec did. _exit skips the exit handlers and
  // stdio buffers copied from the parent, which would otherwise run or be written twice.
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
    _exit(126);
  if (chdir(dir.c_str()) != 0) _exit(126);
  // The group goes first, because after setuid the process may no longer change it.
  if (dropRoot && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
  execv(binary.c_str(), argv.data());
  _exit(127);
}

int waitBinary(pid_t pid, int seconds) {
  if (pid <= 0) return -1;  // no process: never a kill of every process there is
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    // WNOHANG returns 0 while the child runs, so the loop can watch the deadline between short
    // sleeps.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 || std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, so that no zombie stays behind.
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void giveToNobody(const std::string& dir) {
  if (geteuid() != 0) return;
  // The ids must be those startBinary switches to.
  int ignored = chown(dir.c_str(), 65534, 65534);
  for (const std::string& name : listFiles(dir))
    ignored |= chown((dir + "/" + name).c_str(), 65534, 65534);
  (void)ignored;
}

std::vector<std::string> newFiles(const std::string& dir) {
  std::vector<std::string> found;
  for (const std::string& name : listFiles(dir))
    if (name.rfind(".quill-new.", 0) == 0) found.push_back(name);
  return found;
}

FaultEnvironment::FaultEnvironment(const std::string& fault, const std::string& mark) {
  // This process is already loaded and unaffected; the variable acts on programs executed from now
  // on.
  setenv("LD_PRELOAD", QUILL_FAULT_SHIM, 1);
  setenv("QUILL_FAULT", fault.c_str(), 1);
  if (!mark.empty()) setenv("QUILL_FAULT_MARK", mark.c_str(), 1);
  const char* asan = std::getenv("ASAN_OPTIONS");
  previousAsan = asan ? asan : "";
  // The sanitizers' runtime wants to be loaded first; the fault library comes before it.
  setenv("ASAN_OPTIONS", (previousAsan + ":verify_asan_link_order=0").c_str(), 1);
}

FaultEnvironment::~FaultEnvironment() {
  // These are removed, not restored, so one FaultEnvironment must end before the next begins. Only
  // ASAN_OPTIONS gets its earlier value back, an empty one standing for unset.
  unsetenv("LD_PRELOAD");
  unsetenv("QUILL_FAULT");
  unsetenv("QUILL_FAULT_MARK");
  if (previousAsan.empty())
    unsetenv("ASAN_OPTIONS");
  else
    setenv("ASAN_OPTIONS", previousAsan.c_str(), 1);
}

}  // namespace quill::test
