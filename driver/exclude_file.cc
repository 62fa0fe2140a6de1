/*
 * Reads a file of names in two steps: the whole text first, under a size limit, then line by line
 * into names. Names found before a bad line stay in the vector, so a caller must not use the list
 * after a failure; main ends the run.
 */
#include "driver/exclude_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace quill {

namespace {

// Reads the whole file into text; what is wrong, or empty.
std::string readBounded(int fd, bool pipe, int waitSeconds, std::string& text) {
  char chunk[65536];
  for (;;) {
    // The descriptor is non-blocking: on a pipe that no writer has opened yet, read would return 0
    // and look like the end of the file, so poll waits first.
    if (pipe) {
      pollfd ready{fd, POLLIN, 0};
      int n;
      do n = poll(&ready, 1, waitSeconds * 1000);
      while (n < 0 && errno == EINTR);
      if (n == 0) return "nothing came through it within " + std::to_string(waitSeconds) + " s";
    }
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return std::strerror(errno);
    if (n == 0) return "";
    if (text.size() + static_cast<size_t>(n) > kExcludeFileLimit)
      return "it is larger than " + std::to_string(kExcludeFileLimit / 1024) + " KB";
    text.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace

std::string readExcludeFile(const std::string& path, int waitSeconds,
                            std::vector<std::string>& names) {
  // Without O_NONBLOCK, opening a pipe that has no writer would hang here, beyond the reach of
  // waitSeconds.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
    close(fd);
    return "it is not a regular file or a pipe";
  }
  std::string text;
  std::string problem = readBounded(fd, S_ISFIFO(st.st_mode), waitSeconds, text);
  close(fd);
  if (!problem.empty()) return problem;
  size_t lineNumber = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kExcludeLineLimit)
      return "line " + std::to_string(lineNumber) + " is longer than a name can be (" +
             std::to_string(kExcludeLineLimit) + " bytes)";
    // Only a '#' in the first column makes a comment line; spaces around a name are kept as part
    // of it.
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    names.push_back(line);
  }
  return "";
}

}  // namespace quill
