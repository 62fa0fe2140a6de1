// A library preloaded into quill by the fault tests: it makes the Nth call of one kind fail.
//
//   QUILL_FAULT=CALL:N[:ERRNO]   CALL is open, write, fdatasync, fsync, rename, close, flock
//                                or read;
//                                ERRNO is EIO (the default), ENOSPC, ENOLCK, EFBIG or EACCES,
//                                or HOLD: the call waits, then succeeds (a fixed point)
//   QUILL_FAULT_MARK=PATH        created when the fault has been given (or the hold begun)
//   QUILL_FAULT_RELEASE=PATH     with HOLD: the call goes on once this file exists
//
//   QUILL_FAULT_FROM=OFFSET      with read: only reads from this file offset on are counted
//
// Only calls on the outputs' side are counted: opens that may write or create, writes to
// regular files open for writing, closes of descriptors written to, and every sync, rename
// and flock; and, for read, reads of regular files open for reading alone (the logs, for a
// fixed point in a pass).

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kHold = -1;

struct Fault {
  char call[16] = "";
  long n = 0;
  int err = EIO;              // kHold: wait for the release, then succeed
  std::atomic<long> seen{0};  // the run's syncs may be made on several threads at once
  bool read = false;
};

Fault fault;
bool writtenTo[4096];  // descriptors a write went to since their open

void readFault() {
  if (fault.read) return;
  fault.read = true;
  const char* spec = std::getenv("QUILL_FAULT");
  if (!spec) return;
  char name[16] = "", err[16] = "";
  long n = 0;
  if (std::sscanf(spec, "%15[a-z0-9]:%ld:%15s", name, &n, err) < 2) return;
  std::strcpy(fault.call, name);
  fault.n = n;
  const struct {
    const char* name;
    int value;
  } errors[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"ENOLCK", ENOLCK},
                {"EFBIG", EFBIG}, {"EACCES", EACCES}, {"HOLD", kHold}};
  for (const auto& e : errors)
    if (std::strcmp(err, e.name) == 0) fault.err = e.value;
}

// True when this call of the kind is the one that fails (errno is then set).
bool failsNow(const char* call) {
  readFault();
  if (std::strcmp(call, fault.call) != 0 || ++fault.seen != fault.n) return false;
  if (const char* mark = std::getenv("QUILL_FAULT_MARK")) {
    using OpenFn = int (*)(const char*, int, ...);
    static OpenFn realOpen = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
    int fd = realOpen(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      using CloseFn = int (*)(int);
      reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "close"))(fd);
    }
  }
  if (fault.err == kHold) {
    const char* release = std::getenv("QUILL_FAULT_RELEASE");
    for (int waits = 0; release && access(release, F_OK) != 0 && waits < 24000; ++waits)
      usleep(5000);  // at most two minutes, then on
    return false;
  }
  errno = fault.err;
  return true;
}

bool writableRegular(int fd) {
  struct stat st;
  if (fd <= 2 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
}

bool mayWrite(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT); }

template <typename Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// An open that may write or create fails when its turn comes; any other goes on to the real one.
int openThrough(const char* real, const char* path, int flags, mode_t mode) {
  if (mayWrite(flags) && failsNow("open")) return -1;
  return next<int (*)(const char*, int, ...)>(real)(path, flags, mode);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = va_arg(args, mode_t);
  va_end(args);
  return openThrough("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = va_arg(args, mode_t);
  va_end(args);
  return openThrough("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = va_arg(args, mode_t);
  va_end(args);
  if (mayWrite(flags) && failsNow("open")) return -1;
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  return real(dir, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (!writableRegular(fd))
    return next<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size);
  if (fd < 4096) writtenTo[fd] = true;
  if (failsNow("write")) return -1;
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, data, size);
}

ssize_t read(int fd, void* data, size_t size) {
  static auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  readFault();
  if (std::strcmp(fault.call, "read") == 0 && fd > 2) {
    struct stat st;
    const char* from = std::getenv("QUILL_FAULT_FROM");
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY &&
        lseek(fd, 0, SEEK_CUR) >= (from ? std::atoll(from) : 0) && failsNow("read"))
      return -1;
  }
  return real(fd, data, size);
}

int close(int fd) {
  static auto real = next<int (*)(int)>("close");
  const bool written = fd >= 0 && fd < 4096 && writtenTo[fd];
  if (written) writtenTo[fd] = false;
  if (written && failsNow("close")) {
    real(fd);  // a close that fails has still closed the descriptor
    errno = fault.err;
    return -1;
  }
  return real(fd);
}

int fdatasync(int fd) {
  if (failsNow("fdatasync")) return -1;
  static auto real = next<int (*)(int)>("fdatasync");
  return real(fd);
}

int fsync(int fd) {
  if (failsNow("fsync")) return -1;
  static auto real = next<int (*)(int)>("fsync");
  return real(fd);
}

int rename(const char* from, const char* to) {
  if (failsNow("rename")) return -1;
  static auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int flock(int fd, int operation) {
  if (failsNow("flock")) return -1;
  static auto real = next<int (*)(int, int)>("flock");
  return real(fd, operation);
}

}  // extern "C"
