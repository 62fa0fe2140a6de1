#include "textio/file_table.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/dos_name.h"
#include "textio/run_error.h"

namespace quill {

namespace {

constexpr size_t kBufferSize = 1 << 16;
constexpr size_t kBufferSlack = 16;  // lets the field reader scan sixteen bytes at a time

OpenFile* handleAt(FileTable& files, int handle) {
  if (handle < 1 || handle > 255) raiseError(52);
  return files.handles[static_cast<size_t>(handle)].get();
}

bool directoryMissing(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

[[noreturn]] void raiseOpenError(int err, const std::string& path, FileMode mode) {
  switch (err) {
    case ENOENT:
      if (mode != FileMode::Read || directoryMissing(path)) raiseError(76);
      raiseError(53);
    case ENOTDIR:
      raiseError(76);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      raiseError(75);
    case EMFILE:
    case ENFILE:
      raiseError(67);
    case ETXTBSY:
    case EAGAIN:
      raiseError(70);
    case ENOSPC:
    case EDQUOT:
      raiseError(61);
    default:
      raiseError(mode == FileMode::Read ? 53 : 75);
  }
}

[[noreturn]] void raiseIoError(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      raiseError(61);
    case EAGAIN:
      raiseError(70);
    default:
      raiseError(75);
  }
}

// Where appending starts: at the first byte 26 among the last 128 bytes, else at the end.
off_t appendStart(int fd, off_t size) {
  off_t from = size > 128 ? size - 128 : 0;
  unsigned char tail[128];
  ssize_t got = pread(fd, tail, static_cast<size_t>(size - from), from);
  for (ssize_t i = 0; i < got; ++i)
    if (tail[i] == 26) return from + i;
  return size;
}

void flushBuffer(OpenFile& file) {
  size_t done = 0;
  while (done < file.len) {
    ssize_t n = write(file.fd, file.buffer.data() + done, file.len - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : ENOSPC;
      file.len = 0;  // what failed to reach the disk is gone; the close must not retry it
      raiseIoError(err);
    }
    done += static_cast<size_t>(n);
  }
  file.len = 0;
}

void checkNotOpenElsewhere(FileTable& files, const std::string& path) {
  for (const auto& other : files.handles)
    if (other && sameFile(*other, path)) raiseError(55);
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool sameFile(const OpenFile& file, const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && st.st_dev == file.device && st.st_ino == file.inode;
}

void openFile(FileTable& files, const Text& name, int handle, FileMode mode) {
  if (handleAt(files, handle)) raiseError(55);
  std::string path = hostPath(name);
  if (mode != FileMode::Read) checkNotOpenElsewhere(files, path);
  // An output that is a pipe nobody reads would wait for ever: opened without waiting, it
  // fails at once instead (and the descriptor then blocks as usual).
  int flags = O_CLOEXEC | (mode == FileMode::Read    ? O_RDONLY
                           : mode == FileMode::Write ? O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK
                                                     : O_RDWR | O_CREAT | O_NONBLOCK);
  int fd;
  do fd = ::open(path.c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) raiseOpenError(errno == ENXIO ? EACCES : errno, path, mode);
  if (mode != FileMode::Read) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    raiseError(75);
  }
  auto file = std::make_unique<OpenFile>();
  file->fd = fd;
  file->mode = mode;
  file->buffer.resize(kBufferSize + kBufferSlack);
  file->device = st.st_dev;
  file->inode = st.st_ino;
  if (mode == FileMode::Append && S_ISREG(st.st_mode) && st.st_size > 0)
    lseek(fd, appendStart(fd, st.st_size), SEEK_SET);
  files.handles[static_cast<size_t>(handle)] = std::move(file);
}

void closeFile(FileTable& files, int handle) {
  OpenFile* file = handleAt(files, handle);
  if (!file) return;
  std::unique_ptr<OpenFile> owned = std::move(files.handles[static_cast<size_t>(handle)]);
  try {
    if (owned->mode != FileMode::Read) flushBuffer(*owned);
  } catch (...) {
    ::close(owned->fd);
    throw;
  }
  if (::close(owned->fd) != 0 && owned->mode != FileMode::Read && errno != EINTR)
    raiseIoError(errno);
}

void closeAllFiles(FileTable& files) {
  int firstError = 0;
  for (int handle = 1; handle <= 255; ++handle) {
    try {
      closeFile(files, handle);
    } catch (const RunError& e) {
      if (!firstError) firstError = e.number;
    }
  }
  if (firstError) raiseError(firstError);
}

OpenFile& openHandle(FileTable& files, int handle) {
  OpenFile* file = handleAt(files, handle);
  if (!file) raiseError(52);
  return *file;
}

OpenFile& readHandle(FileTable& files, int handle) {
  OpenFile& file = openHandle(files, handle);
  if (file.mode != FileMode::Read) raiseError(62);
  return file;
}

void writeBytes(FileTable& files, int handle, const char* data, size_t size) {
  OpenFile* file = &openHandle(files, handle);
  if (file->mode == FileMode::Read) raiseError(54);
  while (size) {
    if (file->len == kBufferSize) flushBuffer(*file);
    size_t room = kBufferSize - file->len;
    size_t n = size < room ? size : room;
    std::memcpy(file->buffer.data() + file->len, data, n);
    file->len += n;
    data += n;
    size -= n;
  }
}

bool inputWouldWait(FileTable& files, int handle) {
  OpenFile& file = readHandle(files, handle);
  if (file.pos < file.len || file.endOfData) return false;
  pollfd ready{file.fd, POLLIN, 0};
  return poll(&ready, 1, 0) == 0;
}

bool refillBuffer(OpenFile& file) {
  ssize_t n;
  do n = read(file.fd, file.buffer.data(), kBufferSize);
  while (n < 0 && errno == EINTR);
  if (n < 0) raiseIoError(errno);
  file.pos = 0;
  file.len = static_cast<size_t>(n);
  if (n == 0) file.endOfData = true;
  return n > 0;
}

}  // namespace quill
