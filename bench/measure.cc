// Runs a command once and prints its wall time in seconds and its peak resident memory in KB.
//
//   measure [--pty] [--out FILE] [--dir DIR] -- COMMAND ARGS...
//
// Standard output goes to FILE (default /dev/null), or with --pty to a new pseudo-terminal of
// 80x25 whose output this program reads and throws away, as a terminal would show it.

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  bool pty = false;
  std::string out = "/dev/null", dir = ".";
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!std::strcmp(argv[i], "--pty"))
      pty = true;
    else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
      out = argv[++i];
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc)
      dir = argv[++i];
  }
  if (i + 1 >= argc) {
    std::fprintf(stderr, "usage: measure [--pty] [--out FILE] [--dir DIR] -- COMMAND ARGS...\n");
    return 2;
  }
  char** command = argv + i + 1;
  auto start = std::chrono::steady_clock::now();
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
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!pty) {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
    }
    execvp(command[0], command);
    _exit(127);
  }
  if (pty) {
    char buf[65536];
    while (read(master, buf, sizeof buf) > 0) {
    }
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.4f %ld\n", seconds, usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
