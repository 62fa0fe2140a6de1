#include "driver/board_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "driver/diagnostics.h"

namespace quill {

namespace {

constexpr auto kRetryStep = std::chrono::milliseconds(20);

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

// Takes the lock, trying again until the deadline: a run that ends within it is waited for.
bool lockWithin(int fd, int waitSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetryStep);
  }
  return true;
}

std::string unlockedWarning(int err) {
  return std::string("the board's folder cannot be locked (") + std::strerror(err) +
         "): runs on this board are not kept apart";
}

}  // namespace

BoardLock lockBoard(int errorFd, int waitSeconds) {
  BoardLock lock;
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {  // a folder that cannot be read: the run goes on unlocked
    lock.warning = unlockedWarning(errno);
    return lock;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lock.fd = fd;
    return lock;
  }
  const bool heldElsewhere = errno == EWOULDBLOCK;
  if (!heldElsewhere) lock.warning = unlockedWarning(errno);
  if (heldElsewhere && !lockIsInherited(fd)) {
    if (waitSeconds > 0)
      writeDiagnosticLine("quill: waiting for another run on this board to finish", errorFd);
    if (waitSeconds > 0 && lockWithin(fd, waitSeconds)) {
      lock.fd = fd;
      return lock;
    }
    lock.timedOut = true;
  }
  close(fd);  // held by the wrapper, or a file system without locks: the run goes on unlocked
  return lock;
}

void reportLockTimeout(int errorFd, int waitSeconds) {
  char here[4096];
  std::string board = getcwd(here, sizeof here) ? here : ".";
  writeDiagnosticLine("quill: File already open (error 55): another run on this board (" + board +
                          ") did not finish within " + std::to_string(waitSeconds) + " s",
                      errorFd);
}

}  // namespace quill
