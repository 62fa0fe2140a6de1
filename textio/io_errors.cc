/*
 * Maps errno values to run-time error numbers: one switch serves opens and also weighs mode and
 * path, the other serves later I/O.
 */
#include "textio/io_errors.h"

#include <sys/stat.h>

#include <cerrno>

namespace quill {

namespace {

bool directoryMissing(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  // For "/x" the slash is at 0 and substr would give an empty path, so the root is named outright.
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

}  // namespace

int openErrorNumber(int err, const std::string& path, FileMode mode) {
  switch (err) {
    case ENOENT:
      // ENOENT does not say which part is missing, so a read of /a/b gives 53 if /a is a
      // directory, else 76.
      return mode != FileMode::Read || directoryMissing(path) ? 76 : 53;
    case ENOTDIR:
      return 76;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENXIO:
    case ELOOP:
      return 75;
    case EMFILE:
    case ENFILE:
      return 67;
    case ETXTBSY:
    case EAGAIN:
      return 70;
    case ENOSPC:
    case EDQUOT:
      return 61;
    default:
      return mode == FileMode::Read ? 53 : 75;
  }
}

int ioErrorNumber(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    // readChunk retries EAGAIN itself, so its reads never bring it here.
    case EAGAIN:
      return 70;
    default:
      return 75;
  }
}

}  // namespace quill
