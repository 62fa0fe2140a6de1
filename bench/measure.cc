// Runs a command once and prints its wall time in seconds and its peak resident memory in KB.
//
//   measure [--pty [--stopped] [--no-term]] [--until FILE] [--out FILE] [--dir DIR] --
//           COMMAND ARGS...
//
// Standard output goes to FILE (default /dev/null), or with --pty to a new pseudo-terminal of
// 80x25 (TERM=xterm, or no TERM at all with --no-term) whose output this program reads and
// throws away, as a terminal would show it. With --stopped the terminal is stopped by Ctrl-S before
// the command starts and started again by Ctrl-Q once FILE (in DIR) has been written and closed.
// With --until the time is the time until then, not until the command ends; FILE is removed before
// the command starts, so that only its writing counts (not a check that opens an existing file). A
// file written under another name and renamed to FILE counts when it is renamed.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// True once the terminal takes nothing more: an invisible reset written to it is refused.
bool terminalStopped(const char* name) {
  int probe = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (probe < 0) return false;
  bool stopped = write(probe, "\x1b[0m", 4) < 0 && errno == EAGAIN;
  close(probe);
  return stopped;
}

// True when the inotify events read name FILE closed after writing, or renamed into place.
bool closedAfterWriting(int watch, const std::string& name) {
  alignas(inotify_event) char buf[4096];
  ssize_t n = read(watch, buf, sizeof buf);
  for (char* at = buf; n > 0 && at < buf + n;) {
    auto* event = reinterpret_cast<inotify_event*>(at);
    if (event->len > 0 && name == event->name) return true;
    at += sizeof(inotify_event) + event->len;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool pty = false, stopped = false, noTerm = false;
  std::string out = "/dev/null", dir = ".", until;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!std::strcmp(argv[i], "--pty"))
      pty = true;
    else if (!std::strcmp(argv[i], "--stopped"))
      stopped = true;
    else if (!std::strcmp(argv[i], "--no-term"))
      noTerm = true;
    else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
      out = argv[++i];
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc)
      dir = argv[++i];
    else if (!std::strcmp(argv[i], "--until") && i + 1 < argc)
      until = argv[++i];
  }
  if (i + 1 >= argc || (stopped && (!pty || until.empty()))) {
    std::fprintf(stderr,
                 "usage: measure [--pty [--stopped] [--no-term]] [--until FILE] [--out FILE] "
                 "[--dir DIR] -- "
                 "COMMAND ARGS...\n(--stopped needs --pty and --until)\n");
    return 2;
  }
  char** command = argv + i + 1;
  int watch = -1;
  if (!until.empty()) {
    unlink((dir + "/" + until).c_str());
    watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
      return 1;
  }
  int go[2];  // the child starts when the terminal is ready
  if (pipe(go) != 0) return 1;
  int master = -1;
  pid_t pid;
  if (pty) {
    winsize size{25, 80, 0, 0};
    pid = forkpty(&master, nullptr, nullptr, &size);
  } else {
    pid = fork();
  }
  if (pid < 0) return 1;
  if (pid == 0) {
    char byte;
    close(go[1]);
    if (read(go[0], &byte, 1) != 1 || chdir(dir.c_str()) != 0) _exit(127);
    if (pty && noTerm)
      unsetenv("TERM");
    else if (pty)
      setenv("TERM", "xterm", 1);
    if (!pty) {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
    }
    execvp(command[0], command);
    _exit(127);
  }
  close(go[0]);
  if (stopped) {
    const std::string terminal = ptsname(master);
    if (write(master, "\x13", 1) != 1) return 1;  // Ctrl-S
    while (!terminalStopped(terminal.c_str()))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto start = std::chrono::steady_clock::now();
  if (write(go[1], "x", 1) != 1) return 1;
  close(go[1]);
  std::chrono::steady_clock::time_point reached{};
  char buf[65536];
  for (bool open = pty || watch >= 0; open;) {
    pollfd ready[2] = {{master, POLLIN, 0}, {watch, POLLIN, 0}};
    if (poll(ready, 2, -1) < 0) continue;
    if (ready[1].revents && closedAfterWriting(watch, until)) {
      reached = std::chrono::steady_clock::now();
      if (stopped && write(master, "\x11", 1) != 1) return 1;  // Ctrl-Q
      close(watch);
      watch = -1;
      open = pty;
    }
    if (ready[0].revents && read(master, buf, sizeof buf) <= 0) {
      open = false;  // the command has ended: the close it made is already in the queue
      if (watch >= 0) {
        pollfd last{watch, POLLIN, 0};
        if (poll(&last, 1, 0) == 1 && closedAfterWriting(watch, until))
          reached = std::chrono::steady_clock::now();
      }
    }
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  auto end = until.empty() ? std::chrono::steady_clock::now() : reached;
  std::printf("%.4f %ld\n", std::chrono::duration<double>(end - start).count(), usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
