#pragma once
// One run per board at a time: an advisory lock on the board's folder, held until the run's
// files are closed. The folder is locked, not a file in it: an editor that saves QUILL.DEF as a
// new file renamed over the old one does not replace it.

#include <string>

namespace quill {

struct BoardLock {
  int fd = -1;            // the descriptor that holds the lock; -1 when none does
  bool timedOut = false;  // another run held it for longer than the wait
  std::string warning;    // why the folder could not be locked, when that was not another run
};

// Locks the current directory, waiting at most waitSeconds for a run that holds it to end;
// says on errorFd (standard error), once, that it waits. No lock is taken (fd -1) when the lock
// is held through a descriptor the process inherited (a wrapper such as flock(1) holds it for
// the run) and where the folder cannot be locked (then with a warning: runs on this board are
// not kept apart). Closing the descriptor, or the end of the
// process, releases the lock; no lock file is made.
BoardLock lockBoard(int errorFd, int waitSeconds);
// The stderr line of a run whose wait for the lock ran out.
void reportLockTimeout(int errorFd, int waitSeconds);

}  // namespace quill
