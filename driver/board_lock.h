#pragma once
// One run per board at a time: an advisory lock on the board's QUILL.DEF for the whole run.

namespace quill {

// Locks QUILL.DEF of the current directory, waiting for a run that holds it to end; says on
// errorFd (standard error), once, that it waits. Returns the descriptor that holds the lock, -1
// when there is no parameter file to lock (the run then fails on it as usual) and when the lock is
// held through a descriptor the process inherited. Closing the descriptor, or the end of the
// process, releases the lock; no lock file is made.
int lockBoard(int errorFd);

}  // namespace quill
