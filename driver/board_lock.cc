#include "driver/board_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "driver/diagnostics.h"
#include "driver/run_parameters.h"
#include "textio/dos_name.h"
#include "textio/run_error.h"

namespace quill {

namespace {

// A descriptor this process inherited that holds the board's lock (a wrapper such as flock(1)
// that runs quill with the lock held): the run is the holder's, and must not wait for itself.
// A lock held elsewhere refuses every description but its own, so a descriptor that can take
// it while another run seems to hold it is the holder.
bool lockIsInherited(int own) {
  struct stat board;
  if (fstat(own, &board) != 0) return false;
  rlimit limit{};
  rlim_t most = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
  for (int fd = 3; fd < static_cast<int>(std::min<rlim_t>(most, 65536)); ++fd) {
    struct stat st;
    if (fd != own && fstat(fd, &st) == 0 && st.st_dev == board.st_dev &&
        st.st_ino == board.st_ino && flock(fd, LOCK_EX | LOCK_NB) == 0)
      return true;
  }
  return false;
}

int lockWaiting(int fd) {
  int status;
  do status = flock(fd, LOCK_EX);
  while (status != 0 && errno == EINTR);
  return status;
}

}  // namespace

int lockBoard(int errorFd) {
  std::string path;
  try {
    path = hostPath(kParameterFileName);
  } catch (const RunError&) {
    return -1;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  const bool heldElsewhere = errno == EWOULDBLOCK;
  if (heldElsewhere && lockIsInherited(fd)) {
    close(fd);
    return -1;
  }
  if (heldElsewhere) {
    writeDiagnosticLine("quill: waiting for another run on this board to finish", errorFd);
    if (lockWaiting(fd) == 0) return fd;
  }
  close(fd);  // a file system without locks: the run goes on unlocked
  return -1;
}

}  // namespace quill
