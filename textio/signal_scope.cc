#include "textio/signal_scope.h"

#include <pthread.h>

#include <cstring>

namespace quill {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The handling each signal had before the scope first changed it.
struct sigaction found[NSIG];
bool taken[NSIG];

// The cleanups, oldest first; the handler reads them, so they change only with signals held.
constexpr int kMostCleanups = 8;
SignalCleanup cleanups[kMostCleanups];
volatile sig_atomic_t cleanupCount = 0;

void setHandling(int sig, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  for (int ending : kEndingSignals) sigaddset(&action.sa_mask, ending);  // one cleanup at a time
  sigaction(sig, &action, nullptr);
}

void keepFound(int sig) {
  // A second take must not save this code's own handler over the handling first found.
  if (taken[sig]) return;
  sigaction(sig, nullptr, &found[sig]);
  taken[sig] = true;
}

void onEndingSignal(int sig) {
  // Newest first, the reverse of registration.
  for (int i = cleanupCount; i-- > 0;) cleanups[i]();
  deliverDefault(sig);
}

}  // namespace

void takeSignal(int sig, void (*handler)(int), int flags) {
  keepFound(sig);
  setHandling(sig, handler, flags);
}

void giveSignalBack(int sig) {
  if (!taken[sig]) return;
  sigaction(sig, &found[sig], nullptr);
  taken[sig] = false;
}

void addEndingCleanup(SignalCleanup cleanup) {
  EndingSignalsHeld held;
  if (cleanupCount == kMostCleanups) return;
  cleanups[cleanupCount] = cleanup;
  cleanupCount = cleanupCount + 1;
  if (cleanupCount > 1) return;
  for (int sig : kEndingSignals) {
    keepFound(sig);
    // A signal ignored from the start, as under nohup, stays ignored.
    if (found[sig].sa_handler != SIG_IGN) setHandling(sig, onEndingSignal, 0);
  }
}

void removeEndingCleanup(SignalCleanup cleanup) {
  EndingSignalsHeld held;
  int at = 0;
  while (at < cleanupCount && cleanups[at] != cleanup) ++at;
  if (at == cleanupCount) return;
  for (int i = at; i + 1 < cleanupCount; ++i) cleanups[i] = cleanups[i + 1];
  cleanupCount = cleanupCount - 1;
  if (cleanupCount > 0) return;
  for (int sig : kEndingSignals) giveSignalBack(sig);
}

void deliverDefault(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  // A signal is blocked while its handler runs, so without this the raise would stay pending until
  // the handler returned.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_BLOCK, &set, &previous);
}

// Restoring the earlier mask, not unblocking, lets scopes nest: removeEndingCleanup called from
// forget leaves the signals held for the outer scope.
EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }

AllSignalsHeld::AllSignalsHeld() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
}

AllSignalsHeld::~AllSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

}  // namespace quill
