#pragma once
// Which file system object a host path or descriptor names, to tell when two names are one file.

#include <sys/types.h>

#include <string>

namespace quill {

struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;  // only where it does not exist: the path made absolute, links resolved
};

// The object at a host path, links followed.
FileIdentity fileIdentity(const std::string& hostPath);
// The object behind an open descriptor.
FileIdentity fileIdentity(int fd);
// One file: the same device and inode where both exist, the same path where neither does.
bool sameIdentity(const FileIdentity& a, const FileIdentity& b);

}  // namespace quill
