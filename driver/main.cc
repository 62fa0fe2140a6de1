#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "driver/run_sequence.h"

// Closed standard descriptors would otherwise be reused by the first file opened, and the
// screen text would land in a bulletin.
static void guardStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0) {
      int null = open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
}

int main() {
  guardStandardDescriptors();
  auto run = std::make_unique<quill::RunState>();
  quill::openConsole(run->console);
  return quill::runQuill(*run);
}
