#include "driver/board_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/run_parameters.h"
#include "textio/dos_name.h"
#include "textio/run_error.h"

namespace quill {

namespace {

int lockWaiting(int fd) {
  int status;
  do status = flock(fd, LOCK_EX);
  while (status != 0 && errno == EINTR);
  return status;
}

}  // namespace

int lockBoard() {
  std::string path;
  try {
    path = hostPath(kParameterFileName);
  } catch (const RunError&) {
    return -1;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  if (errno == EWOULDBLOCK) {
    const char note[] = "quill: waiting for another run on this board to finish\n";
    ssize_t ignored = write(STDERR_FILENO, note, sizeof note - 1);
    (void)ignored;
    if (lockWaiting(fd) == 0) return fd;
  }
  close(fd);  // a file system without locks: the run goes on unlocked
  return -1;
}

}  // namespace quill
