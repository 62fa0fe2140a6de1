#include "driver/diagnostics.h"

#include <unistd.h>

#include <cerrno>

#include "textio/text_ops.h"

namespace quill {

void addWarning(Diagnostics& d, const std::string& text) {
  d.lines.push_back("quill: warning: " + text);
}

namespace {

std::string failureLine(const RunError& error) {
  std::string line =
      std::string("quill: ") + error.what() + " (error " + std::to_string(error.number) + ")";
  if (!error.fileName.empty() || !error.hostPath.empty()) {
    line += ": " + error.fileName;
    if (!error.hostPath.empty()) line += " (" + error.hostPath + ")";
  }
  if (error.record > 0) line += " at record " + std::to_string(error.record);
  if (!error.detail.empty()) line += ", " + error.detail;
  return line;
}

// The line with its control bytes as "?" (a file name may hold any byte) and its line end.
std::string inertLine(const std::string& line) {
  std::string out;
  for (char c : line) out += isControlByte(c) ? '?' : c;
  return out + '\n';
}

}  // namespace

void addFailure(Diagnostics& d, const RunError& error) { d.lines.push_back(failureLine(error)); }

void writeDiagnostics(const Diagnostics& d, int fd) {
  std::string out;
  for (const std::string& line : d.lines) out += inertLine(line);
  writeText(out, fd);
}

void writeDiagnosticLine(const std::string& line, int fd) { writeText(inertLine(line), fd); }

void writeText(const std::string& text, int fd) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to say it: the exit status still does
    done += static_cast<size_t>(n);
  }
}

}  // namespace quill
