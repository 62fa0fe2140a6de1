#pragma once
// The names of an exclusion file (--exclude-file): one a line, read with bounds on its size,
// its lines and the wait for a pipe.

#include <string>
#include <vector>

namespace quill {

// The most an exclusion file may hold, and the longest line (a caller's name is no longer).
inline constexpr size_t kExcludeFileLimit = 1 << 20;
inline constexpr size_t kExcludeLineLimit = 32767;

// Appends the names of the file at path, one a line (CR LF or LF), blank lines and # lines
// skipped. A regular file or a pipe only; a pipe is waited for at most waitSeconds each time.
// An empty result, else what is wrong with the file, for the usage error.
std::string readExcludeFile(const std::string& path, int waitSeconds,
                            std::vector<std::string>& names);

}  // namespace quill
