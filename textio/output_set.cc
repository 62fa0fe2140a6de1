#include "textio/output_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include "textio/io_errors.h"
#include "textio/run_error.h"
#include "textio/signal_scope.h"

namespace quill {

namespace {

constexpr int kMostLinkHops = 40;
constexpr size_t kRandomDigits = 16;
constexpr time_t kLeftoverAge = 3600;  // a new file untouched this long is no live run's

// The new files not yet in place, for the ending signals' cleanup: fixed storage only, since
// it may run in the middle of any statement.
constexpr int kSlots = 16;
char slotPath[kSlots][PATH_MAX];
volatile sig_atomic_t slotUsed[kSlots];
int slotsInUse = 0;

void removeNewFiles() {
  for (int i = 0; i < kSlots; ++i)
    if (slotUsed[i]) unlink(slotPath[i]);
}

// Called with the ending signals held, so that the cleanup never sees a slot half written.
void remember(const std::string& path) {
  if (path.size() >= PATH_MAX) return;  // not removed by a signal: a later run removes it
  for (int i = 0; i < kSlots; ++i) {
    if (slotUsed[i]) continue;
    std::memcpy(slotPath[i], path.c_str(), path.size() + 1);
    slotUsed[i] = 1;
    if (slotsInUse++ == 0) addEndingCleanup(removeNewFiles);
    return;
  }
}

void forget(const std::string& path) {
  for (int i = 0; i < kSlots; ++i) {
    if (!slotUsed[i] || path != slotPath[i]) continue;
    slotUsed[i] = 0;
    if (--slotsInUse == 0) removeEndingCleanup(removeNewFiles);
    return;
  }
}

[[noreturn]] void refuseLink(const OutputFile& output, const std::string& link, uid_t owner) {
  throw namedError(75, output.name, output.path,
                   "the symbolic link " + link + " belongs to another user (uid " +
                       std::to_string(owner) + "), and is not followed");
}

// The file a chain of symbolic links at the path leads to, each link checked: a link is
// trusted when it belongs to this process's user, to root, or to the owner of its folder.
std::string trustedTarget(const OutputFile& output) {
  std::string at = output.path;
  for (int hop = 0; hop < kMostLinkHops; ++hop) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    struct stat folder;
    const bool folderOwner = stat(folderOf(at).c_str(), &folder) == 0 && folder.st_uid == st.st_uid;
    if (st.st_uid != geteuid() && st.st_uid != 0 && !folderOwner) refuseLink(output, at, st.st_uid);
    char named[PATH_MAX];
    ssize_t n = readlink(at.c_str(), named, sizeof named - 1);
    if (n <= 0) raiseNamedError(75, output.name, output.path);
    named[n] = '\0';
    at = named[0] == '/' ? std::string(named) : folderOf(at) + "/" + named;
  }
  raiseNamedError(75, output.name, output.path);  // a loop of links
}

bool inMyGroups(gid_t group) {
  if (group == getegid()) return true;
  gid_t groups[NGROUPS_MAX];
  int n = getgroups(NGROUPS_MAX, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] == group) return true;
  return false;
}

// True when a new file can take the old one's place with all it has: one link, a regular
// file, an owner and group this process can give, and a folder that takes new files.
bool replaceable(OutputFile& output) {
  if (lstat(output.target.c_str(), &output.old) == 0) {
    output.hadOld = true;
    if (!S_ISREG(output.old.st_mode) || output.old.st_nlink > 1) return false;
    if (geteuid() != 0 && (output.old.st_uid != geteuid() || !inMyGroups(output.old.st_gid)))
      return false;
  } else if (errno != ENOENT) {
    return false;
  }
  return access(folderOf(output.target).c_str(), W_OK | X_OK) == 0;
}

std::string randomName() {
  unsigned char bytes[kRandomDigits / 2];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0)
      got += static_cast<size_t>(n);
    else if (errno != EINTR)
      raiseError(75);
  }
  char digits[kRandomDigits + 1];
  for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(digits + 2 * i, 3, "%02x", bytes[i]);
  return std::string(kReplacementPrefix) + digits;
}

// Makes the output's new file: a name nobody can guess, made only if nothing is there, never
// through a link, readable by this process's user alone until it is complete. The ending
// signals are held until it is recorded for their cleanup.
void makeNewFile(OutputFile& output) {
  const std::string folder = folderOf(output.target);
  for (int tries = 0; tries < 8; ++tries) {
    const std::string path = folder + "/" + randomName();
    EndingSignalsHeld held;
    int fd;
    do fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0)
      raiseNamedError(openErrorNumber(errno, path, FileMode::Write), output.name, output.path);
    remember(path);
    flock(fd, LOCK_EX | LOCK_NB);  // a live run's: no other run removes it
    output.fd = fd;
    output.newPath = path;
    return;
  }
  raiseNamedError(75, output.name, output.path);
}

// An output must be writable now, before any output is written: an existing file's open
// without emptying it tells, and for a new one its folder. A pipe is not opened (that would
// end its reader's input).
void checkWritable(const OutputFile& output) {
  struct stat st;
  if (stat(output.target.c_str(), &st) != 0) {
    const std::string folder = folderOf(output.target);
    if (errno == ENOENT && access(folder.c_str(), W_OK | X_OK) != 0)
      raiseNamedError(openErrorNumber(errno, output.target, FileMode::Write), output.name,
                      output.path);
    return;
  }
  if (!S_ISREG(st.st_mode)) return;
  int fd = open(output.target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return;
  }
  if (errno == ENOENT) return;
  raiseNamedError(openErrorNumber(errno, output.target, FileMode::Write), output.name, output.path);
}

mode_t processUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The sync of a new file: its error number, or 0.
int syncNewFile(int fd) { return fdatasync(fd) != 0 && errno != EINVAL ? errno : 0; }

// call(fd) begun on a thread of its own, its result to come. The thread starts with every
// signal blocked (it takes the mask of the thread that starts it), so that each signal still
// reaches the run's own thread, where its handling is held back and let through; where no
// thread can start, the call is made here.
std::future<int> onThreadOfItsOwn(int (*call)(int), int fd) {
  try {
    AllSignalsHeld held;
    return std::async(std::launch::async, call, fd);
  } catch (const std::system_error&) {
  }
  std::promise<int> now;
  now.set_value(call(fd));
  return now.get_future();
}

// Waits for the output's syncs under way: the error number of the first that failed, or 0.
int awaitSync(OutputFile& output) {
  int first = 0;
  for (std::future<int>& ahead : output.syncsAhead) {
    const int err = ahead.get();
    if (first == 0) first = err;
  }
  output.syncsAhead.clear();
  const int last = output.syncing.valid() ? output.syncing.get() : 0;
  return first != 0 ? first : last;
}

// Begins the output's sync, so that the run goes on while the disk writes.
void startSync(OutputFile& output) { output.syncing = onThreadOfItsOwn(syncNewFile, output.fd); }

// The old files that the commit's renames put out of the folder, each held (as a path only,
// never opened) across the renames. A rename over the last name of a large file would free
// its blocks before it returns, and a file system that discards freed blocks at once waits on
// the disk for that: about a millisecond for 2 MB. Held, the renames follow one another at
// once, and the files are let go after, each on a thread of its own so that the waits
// overlap one another and the folder's sync; the holder waits for them as it ends.
struct HeldOldFiles {
  std::vector<int> fds;
  std::vector<std::future<int>> closing;

  HeldOldFiles() = default;
  HeldOldFiles(const HeldOldFiles&) = delete;
  HeldOldFiles& operator=(const HeldOldFiles&) = delete;
  ~HeldOldFiles() {
    for (int fd : fds) close(fd);
  }
  void hold(const std::string& path) {
    const int fd = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) fds.push_back(fd);
  }
  // Begins letting every held file go.
  void letGo() {
    closing.reserve(fds.size());  // so that no file is both on its way and still held
    for (int fd : fds) closing.push_back(onThreadOfItsOwn(close, fd));
    fds.clear();
  }
};

// Settles every sync under way (awaitOutput), keeping the first failure in first.
void settleSyncs(OutputSet& set, bool& failed, RunError& first) {
  for (OutputFile& output : set.outputs) {
    try {
      awaitOutput(output);
    } catch (const RunError& error) {
      if (!failed) first = error;
      failed = true;
    }
  }
}

void dropNewFile(OutputFile& output) {
  awaitSync(output);  // its descriptor is in use until then
  if (output.newPath.empty()) return;
  {
    EndingSignalsHeld held;
    unlink(output.newPath.c_str());
    forget(output.newPath);
  }
  output.newPath.clear();
  if (output.fd >= 0) close(output.fd);
  output.fd = -1;
}

void syncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const bool failed = fsync(fd) != 0 && errno != EINVAL;
  const int err = errno;
  close(fd);
  if (failed) raiseNamedError(ioErrorNumber(err), folder, folder);
}

// A leftover's name: the prefix and sixteen hexadecimal digits, or an earlier release's
// prefix, process number, dot and output name.
bool leftoverName(const char* name) {
  const size_t prefix = sizeof kReplacementPrefix - 1;
  if (std::strncmp(name, kReplacementPrefix, prefix) != 0) return false;
  const char* rest = name + prefix;
  size_t n = std::strspn(rest, "0123456789abcdef");
  if (n == kRandomDigits && rest[n] == '\0') return true;
  size_t digits = std::strspn(rest, "0123456789");
  return digits > 0 && rest[digits] == '.' && rest[digits + 1] != '\0';
}

}  // namespace

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

OutputFile* findOutput(OutputSet& set, const std::string& hostPath) {
  for (OutputFile& output : set.outputs)
    if (output.path == hostPath && !output.committed) return &output;
  return nullptr;
}

OutputFile& planOutput(OutputSet& set, const Text& name, const std::string& hostPath,
                       bool mayReplace) {
  if (OutputFile* known = findOutput(set, hostPath)) return *known;
  OutputFile output;
  output.name = name;
  output.path = hostPath;
  output.target = trustedTarget(output);
  output.replace = replaceable(output) && mayReplace;
  checkWritable(output);
  if (output.replace) makeNewFile(output);
  set.outputs.push_back(std::move(output));
  return set.outputs.back();
}

void awaitOutput(OutputFile& output) {
  if (!output.syncing.valid()) return;
  const int err = awaitSync(output);
  if (err != 0) raiseNamedError(ioErrorNumber(err), output.name, output.path);
  output.finished = true;
}

void finishOutput(OutputFile& output) {
  if (!output.replace) {
    output.finished = true;
    return;
  }
  mode_t mode = 0666 & ~processUmask();
  if (output.hadOld) {
    // Owner first: a change of owner clears the set-id bits of the mode. Where the old file
    // is this process's own, only its group may differ.
    struct stat now;
    if (fstat(output.fd, &now) != 0 || now.st_uid != output.old.st_uid ||
        now.st_gid != output.old.st_gid)
      if (fchown(output.fd, geteuid() == 0 ? output.old.st_uid : static_cast<uid_t>(-1),
                 output.old.st_gid) != 0)
        raiseNamedError(ioErrorNumber(errno), output.name, output.path);
    mode = output.old.st_mode & 07777;
  }
  if (fchmod(output.fd, mode) != 0) raiseNamedError(ioErrorNumber(errno), output.name, output.path);
  startSync(output);
}

int noteWritten(OutputSet& set, const std::string& hostPath, std::size_t n) {
  constexpr std::uint64_t kSyncAhead = 512 * 1024;
  if (!set.syncAhead) return 0;
  OutputFile* const written = findOutput(set, hostPath);
  if (!written || !written->replace || (written->unsynced += n) < kSyncAhead) return 0;
  OutputFile& output = *written;
  // The syncs that have ended, from the first, are taken in: a failure fails the output now.
  std::vector<std::future<int>>& ahead = output.syncsAhead;
  while (!ahead.empty() &&
         ahead.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    const int err = ahead.front().get();
    ahead.erase(ahead.begin());
    if (err != 0) return err;
  }
  // Each sync takes what was written since the one before; several under way keep the disk
  // taking in the file while it is written, and a few at most keep the threads few.
  constexpr std::size_t kAtOnce = 4;
  if (ahead.size() >= kAtOnce) return 0;
  output.unsynced = 0;
  ahead.push_back(onThreadOfItsOwn(syncNewFile, output.fd));
  // Where the run has one core to share with the sync, the sync begins now, not when the
  // run's time on the core is up.
  sched_yield();
  return 0;
}

void restartOutput(OutputFile& output) {
  output.finished = false;
  if (!output.replace) return;
  if (ftruncate(output.fd, 0) != 0 || lseek(output.fd, 0, SEEK_SET) != 0)
    raiseNamedError(ioErrorNumber(errno), output.name, output.path);
}

void commitOutputs(OutputSet& set) {
  bool failed = false;
  RunError first(0, "");
  settleSyncs(set, failed, first);
  for (OutputFile& output : set.outputs)
    if (!output.committed && !output.finished) dropNewFile(output);
  // The renames follow one another with nothing between them: a KILL in this step, the one
  // moment it can mix two runs' outputs, has only that long to land.
  std::vector<int> renameErrors(set.outputs.size(), 0);
  HeldOldFiles oldFiles;
  for (const OutputFile& output : set.outputs)
    if (!output.committed && output.finished && output.replace) oldFiles.hold(output.target);
  {
    EndingSignalsHeld held;
    for (size_t i = 0; i < set.outputs.size(); ++i) {
      const OutputFile& output = set.outputs[i];
      if (output.committed || !output.finished || !output.replace) continue;
      if (rename(output.newPath.c_str(), output.target.c_str()) != 0) renameErrors[i] = errno;
    }
  }
  oldFiles.letGo();
  std::vector<std::string> folders;
  for (size_t i = 0; i < set.outputs.size(); ++i) {
    OutputFile& output = set.outputs[i];
    if (output.committed || !output.finished) continue;
    if (renameErrors[i] != 0) {
      if (!failed) first = namedError(ioErrorNumber(renameErrors[i]), output.name, output.path);
      failed = true;
      output.finished = false;
      dropNewFile(output);
      continue;
    }
    output.committed = true;
    if (!output.replace) continue;
    {
      EndingSignalsHeld held;
      forget(output.newPath);
    }
    output.newPath.clear();
    close(output.fd);
    output.fd = -1;
    const std::string folder = folderOf(output.target);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  for (const std::string& folder : folders) {
    try {
      syncFolder(folder);
    } catch (const RunError& error) {
      if (!failed) first = error;
      failed = true;
    }
  }
  if (failed) throw first;
}

OutputsLeft outputsLeft(const OutputSet& set) {
  OutputsLeft left;
  for (const OutputFile& output : set.outputs) {
    if (output.committed) continue;
    if (output.replace || !output.begun)
      left.asTheyWere.push_back(output.name);
    else
      left.inPart.push_back(output.name);
  }
  return left;
}

void removeLeftovers(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    if (!leftoverName(entry->d_name)) continue;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid() || now - st.st_mtime < kLeftoverAge)
      continue;
    int fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(dirfd(dir), entry->d_name, 0);
    close(fd);
  }
  closedir(dir);
}

}  // namespace quill
