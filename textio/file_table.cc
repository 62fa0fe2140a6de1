#include "textio/file_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/dos_name.h"
#include "textio/file_identity.h"
#include "textio/io_errors.h"
#include "textio/run_error.h"

namespace quill {

namespace {

constexpr size_t kBufferSize = 1 << 16;

// Null means a valid number with nothing open on it. Slot 0 of the array is not reachable, as
// handles start at 1.
OpenFile* handleAt(FileTable& files, int handle) {
  if (handle < 1 || handle > 255) raiseError(52);
  return files.handles[static_cast<size_t>(handle)].get();
}

// Where appending starts: at the first byte 26 among the last 128 bytes, else at the end.
off_t appendStart(int fd) {
  struct stat st;
  // A pipe or device has no end to seek to; -1 tells openOutput to leave the position alone.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const off_t size = st.st_size;
  off_t from = size > 128 ? size - 128 : 0;
  unsigned char tail[128];
  // In a 1000-byte file with a byte 26 at offset 990, from is 872, the loop stops at i = 118 and
  // the result is 990. A failed pread gives -1, so the loop is skipped and the end of the file is
  // used.
  ssize_t got = pread(fd, tail, static_cast<size_t>(size - from), from);
  for (ssize_t i = 0; i < got; ++i)
    if (tail[i] == 26) return from + i;
  return size;
}

void flushBuffer(FileTable& files, OpenFile& file) {
  size_t done = 0;
  while (done < file.outputSize) {
    ssize_t n = write(file.fd, file.output.data() + done, file.outputSize - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : ENOSPC;
      file.outputSize = 0;  // what failed to reach the disk is gone; the close must not retry it
      raiseFileError(ioErrorNumber(err), file);
    }
    done += static_cast<size_t>(n);
  }
  file.outputSize = 0;
  if (const int err = noteWritten(files.outputs, file.path, done))
    raiseFileError(ioErrorNumber(err), file);
}

// Compares device and inode rather than names, so another spelling or a link to a file already
// open is found too. A path with no file behind it cannot clash.
void checkNotOpenElsewhere(FileTable& files, const std::string& path) {
  FileIdentity file = fileIdentity(path);
  if (!file.exists) return;
  for (const auto& other : files.handles)
    if (other && other->device == file.device && other->inode == file.inode) raiseError(55);
}

int openDescriptor(const std::string& path, int flags) {
  int fd;
  do fd = ::open(path.c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The descriptor an output's bytes go through: its new file, or the target itself in place.
int openOutput(FileTable& files, const Text& name, const std::string& path, FileMode mode) {
  OutputFile* known = findOutput(files.outputs, path);
  // Written again: its last writing must have reached the disk (a failed sync may have lost
  // it for good, whatever a later sync says).
  if (known) awaitOutput(*known);
  OutputFile& output =
      known ? *known : planOutput(files.outputs, name, path, mode == FileMode::Write);
  if (mode == FileMode::Write) restartOutput(output);
  output.finished = false;
  int fd;
  if (output.replace) {
    fd = fcntl(output.fd, F_DUPFD_CLOEXEC, 0);
  } else {
    output.begun = true;
    // An output that is a pipe nobody reads would wait for ever: opened without waiting, it
    // fails at once instead (and the descriptor then blocks as usual).
    const int flags = (mode == FileMode::Write ? O_WRONLY | O_TRUNC : O_RDWR) | O_CREAT |
                      O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    fd = openDescriptor(output.target, flags);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  if (fd < 0) raiseError(openErrorNumber(errno, path, mode));
  if (mode == FileMode::Append) {
    const off_t start = appendStart(fd);
    if (start >= 0) lseek(fd, start, SEEK_SET);
  }
  return fd;
}

void openAt(FileTable& files, const Text& name, const std::string& path, int handle,
            FileMode mode) {
  auto file = std::make_unique<OpenFile>();
  file->mode = mode;
  file->name = name;
  file->path = path;
  if (mode == FileMode::Read) {
    file->input = std::make_unique<InputFile>();
    openInput(*file->input, name, path);
    file->input->lineWait = files.lineWait;
    file->input->pipeWait = files.pipeWait;
    file->fd = file->input->fd;
  } else {
    checkNotOpenElsewhere(files, path);
    file->fd = openOutput(files, name, path, mode);
    file->output.resize(kBufferSize);
  }
  struct stat st;
  if (fstat(file->fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(file->fd);
    raiseError(75);
  }
  // Taken from the descriptor, not the path, for checkNotOpenElsewhere to compare with later
  // opens.
  file->device = st.st_dev;
  file->inode = st.st_ino;
  files.handles[static_cast<size_t>(handle)] = std::move(file);
}

// Writes what is pending and closes an output's handle; with finish, its writing is complete.
void closeOutput(FileTable& files, OpenFile& file, bool finish) {
  try {
    flushBuffer(files, file);
  } catch (...) {
    ::close(file.fd);
    throw;
  }
  if (::close(file.fd) != 0 && errno != EINTR) raiseFileError(ioErrorNumber(errno), file);
  if (!finish) return;
  if (OutputFile* output = findOutput(files.outputs, file.path)) finishOutput(*output);
}

void closeHandle(FileTable& files, int handle, bool finish) {
  if (!handleAt(files, handle)) return;
  // Emptying the slot first frees the handle number even when the close raises an error, and a
  // later closeAllFiles does not try it again.
  std::unique_ptr<OpenFile> owned = std::move(files.handles[static_cast<size_t>(handle)]);
  if (owned->mode == FileMode::Read)
    closeInput(*owned->input);
  else
    closeOutput(files, *owned, finish);
}

}  // namespace

void raiseFileError(int number, const OpenFile& file) {
  raiseNamedError(number, file.name, file.path);
}

void openFile(FileTable& files, const Text& name, int handle, FileMode mode) {
  // Declared outside the try so that the handler can name the file; it is still empty when
  // hostPath itself refuses the name.
  std::string path;
  try {
    if (handleAt(files, handle)) raiseError(55);
    path = hostPath(name);
    openAt(files, name, path, handle, mode);
  } catch (RunError& error) {
    noteErrorFile(error, name, path);
    throw;
  }
}

void openHostFile(FileTable& files, const Text& name, const std::string& path, int handle,
                  FileMode mode) {
  try {
    if (handleAt(files, handle)) raiseError(55);
    openAt(files, name, path, handle, mode);
  } catch (RunError& error) {
    noteErrorFile(error, name, path);
    throw;
  }
}

void planOutputFile(FileTable& files, const Text& name, const std::string& hostPath) {
  try {
    planOutput(files.outputs, name, hostPath);
  } catch (RunError& error) {
    noteErrorFile(error, name, hostPath);
    throw;
  }
}

void closeFile(FileTable& files, int handle) { closeHandle(files, handle, true); }

void closeForAppend(FileTable& files, int handle) { closeHandle(files, handle, false); }

void closeAllFiles(FileTable& files) {
  bool failed = false;
  RunError first(0, "");
  // Catches only RunError, keeps the first and lets the following steps run; other exceptions pass
  // straight through.
  auto attempt = [&](auto step) {
    try {
      step();
    } catch (const RunError& e) {
      if (!failed) first = e;
      failed = true;
    }
  };
  for (int handle = 1; handle <= 255; ++handle) attempt([&] { closeFile(files, handle); });
  // Must follow the closes, since a close is what writes the last buffered bytes and finishes an
  // output.
  attempt([&] { commitOutputs(files.outputs); });
  if (failed) throw first;
}

OutputsLeft abandonFiles(FileTable& files) {
  for (auto& slot : files.handles) {
    if (!slot) continue;
    std::unique_ptr<OpenFile> owned = std::move(slot);
    if (owned->mode == FileMode::Read)
      closeInput(*owned->input);
    else
      ::close(owned->fd);  // an unfinished output: what it holds goes nowhere
  }
  // A commit error is returned in the result, not thrown, so the caller still learns which outputs
  // were left.
  std::vector<RunError> errors;
  try {
    commitOutputs(files.outputs);
  } catch (const RunError& error) {
    errors.push_back(error);
  }
  OutputsLeft left = outputsLeft(files.outputs);
  left.errors = errors;
  return left;
}

void checkUnchanged(FileTable& files, int handle) {
  checkInputUnchanged(*readHandle(files, handle).input);
}

OpenFile& openHandle(FileTable& files, int handle) {
  OpenFile* file = handleAt(files, handle);
  if (!file) raiseError(52);
  return *file;
}

OpenFile& readHandle(FileTable& files, int handle) {
  OpenFile& file = openHandle(files, handle);
  if (file.mode != FileMode::Read) raiseFileError(62, file);
  return file;
}

void writeBytes(FileTable& files, int handle, const char* data, size_t size) {
  OpenFile* file = &openHandle(files, handle);
  if (file->mode == FileMode::Read) raiseFileError(54, *file);
  if (handle == files.capturedHandle) files.captured.append(data, size);
  while (size) {
    if (file->outputSize == kBufferSize) flushBuffer(files, *file);
    size_t room = kBufferSize - file->outputSize;
    size_t n = size < room ? size : room;
    std::memcpy(file->output.data() + file->outputSize, data, n);
    file->outputSize += n;
    data += n;
    size -= n;
  }
}

void setInputWait(FileTable& files, int handle, InputWait inputWait) {
  readHandle(files, handle).input->inputWait = inputWait;
}

void countLines(FileTable& files, int handle) {
  readHandle(files, handle).input->countLines = true;
}

std::uint64_t lineOfNextByte(FileTable& files, int handle) {
  return lineOfNextByte(*readHandle(files, handle).input);
}

ReadNotes readNotes(FileTable& files, int handle) {
  return readNotes(*readHandle(files, handle).input);
}

}  // namespace quill
