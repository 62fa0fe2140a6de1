#include "textio/file_identity.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace quill {

FileIdentity fileIdentity(const std::string& hostPath) {
  FileIdentity id;
  struct stat st;
  if (stat(hostPath.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(hostPath, error);
  id.path = error ? hostPath : resolved.string();
  return id;
}

FileIdentity fileIdentity(int fd) {
  FileIdentity id;
  struct stat st;
  if (fstat(fd, &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

bool sameIdentity(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists != b.exists) return false;
  if (a.exists) return a.device == b.device && a.inode == b.inode;
  return !a.path.empty() && a.path == b.path;
}

}  // namespace quill
