#pragma once
// The one owner of the run's signal handling. Every handler the run sets goes through it: it
// keeps the handling each signal had when first taken and gives it back once. The ending
// signals (INT, TERM, HUP, QUIT) get the scope's own handler, which runs the cleanups
// registered with it, newest first, and then ends the process by the signal's default action.

#include <signal.h>

namespace quill {

// A cleanup run by the ending handler: async-signal-safe, from fixed storage only.
using SignalCleanup = void (*)();

// Sets a handler that only records (a frame due, a resize, a resume); the handling found
// before the first take is kept for giveSignalBack.
void takeSignal(int sig, void (*handler)(int), int flags = SA_RESTART);
// Gives a signal taken with takeSignal its found handling back; one not taken is left alone.
void giveSignalBack(int sig);

// Registers a cleanup for the ending signals; the first one installs the ending handler on
// every ending signal that was not found ignored (a job under nohup stays so).
void addEndingCleanup(SignalCleanup cleanup);
// Drops a cleanup; with the last one gone the ending signals get their found handling back.
void removeEndingCleanup(SignalCleanup cleanup);

// Takes a signal's default action now, from its handler: the default set, the signal unblocked
// and raised. For SIGTSTP the process stops here until SIGCONT, and the caller sets its
// handler again.
void deliverDefault(int sig);

// The ending signals and SIGTSTP held back for the object's life: a step that must not be cut
// (a new file made and recorded, the outputs renamed into place).
struct EndingSignalsHeld {
  sigset_t previous;
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

// Every signal blocked for the object's life, in the calling thread: a thread started meanwhile
// takes that mask, so that the run's signals all reach the run's own thread.
struct AllSignalsHeld {
  sigset_t previous;
  AllSignalsHeld();
  ~AllSignalsHeld();
  AllSignalsHeld(const AllSignalsHeld&) = delete;
  AllSignalsHeld& operator=(const AllSignalsHeld&) = delete;
};

}  // namespace quill
