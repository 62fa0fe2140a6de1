#include <fcntl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/board_lock.h"
#include "driver/command_line.h"
#include "driver/diagnostics.h"
#include "driver/exclude_file.h"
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
// the names, the ranking). They come from the tables' own arena; where it has no room (a
// limit on address space), from the C library. Kept in its heap once freed, they then serve
// the next pass and the ranking again, where the C library would give each back to the
// kernel and have new pages mapped and cleared for the next. The peak is the same.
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
    std::string problem =
        quill::readExcludeFile(file, line.waitSeconds, line.options.excludedNames);
    if (problem.empty()) continue;
    return say(STDERR_FILENO,
               quill::usageErrorText("cannot read the exclusion file '" + file + "': " + problem),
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
  if (!lock.warning.empty()) quill::addWarning(run->diagnostics, lock.warning);
  run->files.pipeWait = std::chrono::seconds(line.waitSeconds);
  run->options = line.options;
  std::optional<quill::Charset> charset;
  if (!line.charset.empty())
    charset = line.charset == "ascii" ? quill::Charset::Ascii : quill::Charset::Utf8;
  quill::openConsole(run->console, line.quiet, charset);
  return quill::runQuill(*run);
}
