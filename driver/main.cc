#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/board_lock.h"
#include "driver/command_line.h"
#include "driver/diagnostics.h"
#include "driver/run_sequence.h"

namespace {

// Closed standard descriptors would otherwise be reused by the first file opened, and the
// screen text would land in a bulletin.
void guardStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0) {
      int null = open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
}

// A pass over a board of many callers grows and frees tables of megabytes (the user index,
// the names, the ranking). Kept in the heap once freed, they serve the next pass and the
// ranking again, where the C library would give each back to the kernel and have new pages
// mapped and cleared for the next. The peak is the same.
void keepFreedTablesInTheHeap() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

int say(int fd, const std::string& text, int status) {
  quill::writeText(text, fd);
  return status;
}

// The names of an exclusion file, one a line (CR LF or LF), blank lines and # lines skipped;
// false when it cannot be read.
bool readExcludeFile(const std::string& path, std::vector<std::string>& names) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    names.push_back(line);
  }
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  guardStandardDescriptors();
  keepFreedTablesInTheHeap();
  quill::CommandLine line = quill::parseCommandLine(argc, argv);
  if (!line.error.empty()) return say(STDERR_FILENO, quill::usageErrorText(line.error), 2);
  if (line.help) return say(STDOUT_FILENO, quill::usageText(), 0);
  if (line.version) return say(STDOUT_FILENO, quill::versionText(), 0);
  for (const std::string& dir : line.directories) {
    if (dir.empty() || chdir(dir.c_str()) == 0) continue;
    std::string reason = std::strerror(errno);
    return say(STDERR_FILENO,
               quill::usageErrorText("cannot change to directory '" + dir + "': " + reason), 2);
  }
  for (const std::string& file : line.excludeFiles) {
    if (readExcludeFile(file, line.options.excludedNames)) continue;
    std::string reason = std::strerror(errno);
    return say(STDERR_FILENO,
               quill::usageErrorText("cannot read the exclusion file '" + file + "': " + reason),
               2);
  }
  // Before the console takes the terminal: a run that waits for another shows nothing yet.
  quill::BoardLock lock = quill::lockBoard(STDERR_FILENO, line.waitSeconds);
  if (lock.timedOut) {
    quill::reportLockTimeout(STDERR_FILENO, line.waitSeconds);
    return 55;
  }
  auto run = std::make_unique<quill::RunState>();
  run->boardLock = lock.fd;
  run->options = line.options;
  std::optional<quill::Charset> charset;
  if (!line.charset.empty())
    charset = line.charset == "ascii" ? quill::Charset::Ascii : quill::Charset::Utf8;
  quill::openConsole(run->console, line.quiet, charset);
  return quill::runQuill(*run);
}
