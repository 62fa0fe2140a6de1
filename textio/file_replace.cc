#include "textio/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quill {

namespace {

// The new files not yet in place, for a signal handler to remove: only fixed storage and
// sig_atomic_t flags, since the handler may run in the middle of any statement.
constexpr int kSlots = 8;
char slotPath[kSlots][PATH_MAX];
volatile sig_atomic_t slotUsed[kSlots];
int slotsInUse = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previousAction[NSIG];  // reached by the handler: the handling to go on with
bool handlerSet[NSIG];

void onEndingSignal(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (slotUsed[i]) unlink(slotPath[i]);
  // The previous handling (the terminal given back, then the default action) follows at once.
  sigaction(sig, &previousAction[sig], nullptr);
  raise(sig);
}

void setHandlers() {
  for (int sig : kEndingSignals) {
    sigaction(sig, nullptr, &previousAction[sig]);
    handlerSet[sig] = previousAction[sig].sa_handler != SIG_IGN;  // nohup's choice stays
    if (!handlerSet[sig]) continue;
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
}

void giveHandlersBack() {
  for (int sig : kEndingSignals)
    if (handlerSet[sig]) sigaction(sig, &previousAction[sig], nullptr);
}

void remember(const std::string& path) {
  if (path.size() >= PATH_MAX) return;  // not removed by a signal: the next run removes it
  for (int i = 0; i < kSlots; ++i) {
    if (slotUsed[i]) continue;
    std::memcpy(slotPath[i], path.c_str(), path.size() + 1);
    if (slotsInUse++ == 0) setHandlers();
    slotUsed[i] = 1;
    return;
  }
}

void forget(const std::string& path) {
  for (int i = 0; i < kSlots; ++i) {
    if (!slotUsed[i] || path != slotPath[i]) continue;
    slotUsed[i] = 0;
    if (--slotsInUse == 0) giveHandlersBack();
    return;
  }
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process a new file's name gives, when the name is one of a target's new files; else 0.
pid_t makerOf(const char* entry, const std::string& base) {
  const size_t prefix = sizeof kReplacementPrefix - 1;
  if (std::strncmp(entry, kReplacementPrefix, prefix) != 0) return 0;
  const char* digits = entry + prefix;
  char* end = nullptr;
  long pid = std::strtol(digits, &end, 10);
  if (end == digits || *digits < '0' || *digits > '9' || *end != '.' || base != end + 1) return 0;
  return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

std::string outputTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;  // a dangling link: the open creates what it names
  std::string target = real;
  std::free(real);
  return target;
}

OutputPlan planOutput(const std::string& path) {
  OutputPlan plan;
  plan.target = outputTarget(path);
  struct stat st;
  if (lstat(plan.target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return plan;
  } else if (errno != ENOENT) {
    return plan;
  }
  plan.replace = access(folderOf(plan.target).c_str(), W_OK | X_OK) == 0;
  return plan;
}

int createReplacement(const std::string& target, std::string& newPath) {
  newPath =
      folderOf(target) + "/" + kReplacementPrefix + std::to_string(getpid()) + "." + baseOf(target);
  int fd;
  for (int tries = 0; tries < 2; ++tries) {
    do fd = open(newPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST) break;
    unlink(newPath.c_str());  // a process of the same number left it: it is no one's now
  }
  if (fd < 0) return -1;
  remember(newPath);
  struct stat old;
  if (stat(target.c_str(), &old) == 0) {
    // Owner first: a change of owner clears the set-id bits of the mode.
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid))
      errno = 0;  // a process may set only what it owns: the new file is then its own
    fchmod(fd, old.st_mode & 07777);
  }
  return fd;
}

bool moveIntoPlace(const std::string& newPath, const std::string& target) {
  if (rename(newPath.c_str(), target.c_str()) == 0) {
    forget(newPath);
    return true;
  }
  int err = errno;
  unlink(newPath.c_str());
  forget(newPath);
  errno = err;
  return false;
}

void removeLeftoverReplacements(const std::string& target) {
  const std::string folder = folderOf(target), base = baseOf(target);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    pid_t maker = makerOf(entry->d_name, base);
    if (maker == 0) continue;
    if (maker != getpid() && (kill(maker, 0) == 0 || errno != ESRCH)) continue;  // still running
    unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

}  // namespace quill
