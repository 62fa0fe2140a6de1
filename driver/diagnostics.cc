#include "driver/diagnostics.h"

#include <unistd.h>

#include <cerrno>

namespace quill {

void addWarning(Diagnostics& d, const std::string& text) {
  d.lines.push_back("quill: warning: " + text);
}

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

void addFailure(Diagnostics& d, const RunError& error) { d.lines.push_back(failureLine(error)); }

void writeDiagnostics(const Diagnostics& d, int fd) {
  std::string out;
  for (const std::string& line : d.lines) {
    for (char c : line) out += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
    out += '\n';
  }
  for (size_t done = 0; done < out.size();) {
    ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to say it: the exit status still does
    done += static_cast<size_t>(n);
  }
}

}  // namespace quill
