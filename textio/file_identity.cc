/*
 * Reduces a path or descriptor to a comparable value: device and inode when stat succeeds,
 * otherwise a resolved path, so that two spellings of a file not yet created can still match.
 */
#include "textio/file_identity.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace quill {

namespace {

FileIdentity existing(const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  return id;
}

}  // namespace

FileIdentity fileIdentity(const std::string& hostPath) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) == 0) return existing(st);
  FileIdentity id;
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(hostPath, error);
  id.path = error ? hostPath : resolved.string();
  return id;
}

FileIdentity fileIdentity(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? existing(st) : FileIdentity{};
}

bool sameIdentity(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists != b.exists) return false;
  if (a.exists) return a.device == b.device && a.inode == b.inode;
  // A failed fstat leaves the path empty; this check keeps two such identities from matching.
  return !a.path.empty() && a.path == b.path;
}

}  // namespace quill
