#include "textio/file_table.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "textio/dos_name.h"
#include "textio/file_identity.h"
#include "textio/file_replace.h"
#include "textio/run_error.h"
#include "textio/stop_scan.h"

namespace quill {

namespace {

constexpr size_t kBufferSize = 1 << 16;  // also how much of a file decides its line ends
// A Unix file's chunk doubles at most when every byte is a line feed.
constexpr size_t kReadBufferSize = 2 * kBufferSize + kStopScanSlack;
// How often the wait for the rest of a line in progress looks at the file.
constexpr auto kLineWaitStep = std::chrono::milliseconds(5);

OpenFile* handleAt(FileTable& files, int handle) {
  if (handle < 1 || handle > 255) raiseError(52);
  return files.handles[static_cast<size_t>(handle)].get();
}

bool directoryMissing(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

int openErrorNumber(int err, const std::string& path, FileMode mode) {
  switch (err) {
    case ENOENT:
      return mode != FileMode::Read || directoryMissing(path) ? 76 : 53;
    case ENOTDIR:
      return 76;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return 75;
    case EMFILE:
    case ENFILE:
      return 67;
    case ETXTBSY:
    case EAGAIN:
      return 70;
    case ENOSPC:
    case EDQUOT:
      return 61;
    default:
      return mode == FileMode::Read ? 53 : 75;
  }
}

int ioErrorNumber(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    case EAGAIN:
      return 70;
    default:
      return 75;
  }
}

// Where appending starts: at the first byte 26 among the last 128 bytes, else at the end.
off_t appendStart(int fd, off_t size) {
  off_t from = size > 128 ? size - 128 : 0;
  unsigned char tail[128];
  ssize_t got = pread(fd, tail, static_cast<size_t>(size - from), from);
  for (ssize_t i = 0; i < got; ++i)
    if (tail[i] == 26) return from + i;
  return size;
}

void flushBuffer(OpenFile& file) {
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
}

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

// The descriptor of an output: its waiting new file for an append, a new file for a write
// where the output can be replaced, else the output itself.
int openOutput(FileTable& files, const std::string& path, FileMode mode, std::string& target,
               std::string& newPath) {
  target = outputTarget(path);
  for (const PendingOutput& p : files.pending)
    if (mode == FileMode::Append && p.target == target) {
      newPath = p.newPath;
      return openDescriptor(p.newPath, O_RDWR | O_CLOEXEC);
    }
  if (mode == FileMode::Write && planOutput(path).replace) {
    int fd = createReplacement(target, newPath);
    if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS && errno != ENAMETOOLONG))
      return fd;
    newPath.clear();  // a folder that refuses new files: the output is written in place
  }
  // An output that is a pipe nobody reads would wait for ever: opened without waiting, it
  // fails at once instead (and the descriptor then blocks as usual).
  int fd = openDescriptor(path, mode == FileMode::Write ? O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK
                                                        : O_RDWR | O_CREAT | O_NONBLOCK);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void openAt(FileTable& files, const Text& name, const std::string& path, int handle,
            FileMode mode) {
  std::string target, newPath;
  int fd;
  if (mode == FileMode::Read) {
    fd = openDescriptor(path, O_RDONLY | O_CLOEXEC);
  } else {
    checkNotOpenElsewhere(files, path);
    fd = openOutput(files, path, mode, target, newPath);
  }
  if (fd < 0) raiseError(openErrorNumber(errno == ENXIO ? EACCES : errno, path, mode));
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    raiseError(75);
  }
  auto file = std::make_unique<OpenFile>();
  file->fd = fd;
  file->mode = mode;
  file->name = name;
  file->path = path;
  file->newPath = newPath;
  if (mode == FileMode::Read) {
    file->input.bytes.resize(kReadBufferSize);
    file->input.source = file.get();
  } else {
    file->output.resize(kBufferSize);
  }
  file->device = st.st_dev;
  file->inode = st.st_ino;
  file->lineWait = files.lineWait;
  if (mode == FileMode::Read && S_ISREG(st.st_mode)) file->readLimit = st.st_size;
  if (mode == FileMode::Append && S_ISREG(st.st_mode) && st.st_size > 0)
    lseek(fd, appendStart(fd, st.st_size), SEEK_SET);
  if (mode == FileMode::Write && !newPath.empty())
    files.pending.push_back({name, path, target, newPath});
  files.handles[static_cast<size_t>(handle)] = std::move(file);
}

// The snapshot of a regular file ends inside a line: a record the board is still writing.
// Wait a moment for its line end, and take the line whole; a line that does not end in time
// ends where it is.
void finishLineInProgress(OpenFile& file) {
  unsigned char last = 0;
  if (file.readLimit == 0 || pread(file.fd, &last, 1, file.readLimit - 1) != 1 || last == '\n')
    return;
  const auto deadline = std::chrono::steady_clock::now() + file.lineWait;
  off_t at = file.readLimit;  // what is scanned stays scanned from one look to the next
  for (;;) {
    struct stat st;
    if (fstat(file.fd, &st) != 0 || st.st_size < file.readLimit) return;
    unsigned char chunk[4096];
    while (at < st.st_size) {
      ssize_t n = pread(file.fd, chunk, sizeof chunk, at);
      if (n <= 0) return;
      if (const void* lf = std::memchr(chunk, '\n', static_cast<size_t>(n))) {
        file.readLimit = at + (static_cast<const unsigned char*>(lf) - chunk) + 1;
        return;
      }
      at += n;
    }
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(kLineWaitStep);
  }
}

bool changedUnderReader(const OpenFile& file) {
  struct stat st;
  if (fstat(file.fd, &st) != 0 || st.st_size < file.consumed) return true;
  unsigned char now[sizeof file.head];
  return pread(file.fd, now, file.headSize, 0) != static_cast<ssize_t>(file.headSize) ||
         std::memcmp(now, file.head.data(), file.headSize) != 0;
}

[[noreturn]] void raiseChanged(const OpenFile& file) {
  RunError error(75, errorMessage(75));
  noteErrorFile(error, file.name, file.path);
  error.detail = "it changed while it was being read (truncated or written over)";
  throw error;
}

ssize_t readChunk(OpenFile& file, unsigned char* into, size_t want) {
  if (file.readLimit >= 0) {
    if (file.consumed > 0 && changedUnderReader(file)) raiseChanged(file);
    if (file.consumed >= file.readLimit) {  // the end of the snapshot: once a pass
      finishLineInProgress(file);
      if (file.consumed > 0 && changedUnderReader(file)) raiseChanged(file);
    }
    want = std::min(want, static_cast<size_t>(file.readLimit - file.consumed));
    if (want == 0) return 0;
  }
  if (file.readLimit < 0 && file.inputWait.wait) {
    pollfd ready{file.fd, POLLIN, 0};
    if (poll(&ready, 1, 0) == 0) file.inputWait.wait(file.inputWait.context, file.fd);
  }
  ssize_t n;
  do n = read(file.fd, into, want);
  while (n < 0 && errno == EINTR);
  if (n < 0) raiseFileError(ioErrorNumber(errno), file);
  if (n == 0 && file.readLimit >= 0) raiseChanged(file);  // it shrank below its snapshot
  if (file.consumed == 0 && file.readLimit >= 0) {
    file.headSize = std::min(file.head.size(), static_cast<size_t>(n));
    std::memcpy(file.head.data(), into, file.headSize);
  }
  if (const void* mark = std::memchr(into, 26, static_cast<size_t>(n)))
    file.input.chunkMark = file.consumed + (static_cast<const unsigned char*>(mark) - into);
  file.consumed += n;
  return n;
}

// Every line feed of a Unix file's chunk becomes a carriage return and line feed.
size_t widenLineFeeds(const unsigned char* from, size_t n, unsigned char* to) {
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    if (from[i] == '\n') to[out++] = '\r';
    to[out++] = from[i];
  }
  return out;
}

// The first chunk of a file decides how its lines end: line feeds and no carriage return
// make it a Unix text file.
void decideLineEnds(OpenFile& file, size_t n) {
  const unsigned char* b = file.input.bytes.data();
  file.byteOrderMark = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
  file.unixLines = std::memchr(b, '\n', n) && !std::memchr(b, '\r', n);
  if (file.unixLines) file.raw.resize(kBufferSize);
}

}  // namespace

void raiseFileError(int number, const OpenFile& file) {
  raiseNamedError(number, file.name, file.path);
}

void raiseReadError(int number, const ReadBuffer& in) { raiseFileError(number, *in.source); }

void noteReadFile(RunError& error, const ReadBuffer& in) {
  noteErrorFile(error, in.source->name, in.source->path);
}

void openFile(FileTable& files, const Text& name, int handle, FileMode mode) {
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

namespace {

// Renames one waiting new file over its output; the error naming the output (which stays as it
// was) when that fails.
void moveWaitingFile(FileTable& files, size_t index) {
  PendingOutput p = files.pending[index];
  files.pending.erase(files.pending.begin() + static_cast<std::ptrdiff_t>(index));
  if (!moveIntoPlace(p.newPath, p.target)) raiseNamedError(ioErrorNumber(errno), p.name, p.path);
}

// Writes what is pending and closes the handle; the new file of an output, made durable first,
// is then renamed over it unless it waits for an append.
void closeHandle(FileTable& files, int handle, bool waitForAppend) {
  OpenFile* file = handleAt(files, handle);
  if (!file) return;
  std::unique_ptr<OpenFile> owned = std::move(files.handles[static_cast<size_t>(handle)]);
  try {
    if (owned->mode != FileMode::Read) flushBuffer(*owned);
    if (!owned->newPath.empty() && fdatasync(owned->fd) != 0 && errno != EINVAL)
      raiseFileError(ioErrorNumber(errno), *owned);
  } catch (...) {
    ::close(owned->fd);
    throw;
  }
  if (::close(owned->fd) != 0 && owned->mode != FileMode::Read && errno != EINTR)
    raiseFileError(ioErrorNumber(errno), *owned);
  if (owned->newPath.empty() || waitForAppend) return;
  for (size_t i = 0; i < files.pending.size(); ++i)
    if (files.pending[i].newPath == owned->newPath) return moveWaitingFile(files, i);
}

}  // namespace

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

void closeFile(FileTable& files, int handle) { closeHandle(files, handle, false); }

void closeForAppend(FileTable& files, int handle) { closeHandle(files, handle, true); }

void closeAllFiles(FileTable& files) {
  bool failed = false;
  RunError first(0, "");
  auto attempt = [&](auto step) {
    try {
      step();
    } catch (const RunError& e) {
      if (!failed) first = e;
      failed = true;
    }
  };
  for (int handle = 1; handle <= 255; ++handle) attempt([&] { closeFile(files, handle); });
  while (!files.pending.empty()) attempt([&] { moveWaitingFile(files, 0); });
  if (failed) throw first;
}

void checkUnchanged(FileTable& files, int handle) {
  OpenFile& file = readHandle(files, handle);
  if (file.readLimit >= 0 && file.consumed > 0 && changedUnderReader(file)) raiseChanged(file);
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
    if (file->outputSize == kBufferSize) flushBuffer(*file);
    size_t room = kBufferSize - file->outputSize;
    size_t n = size < room ? size : room;
    std::memcpy(file->output.data() + file->outputSize, data, n);
    file->outputSize += n;
    data += n;
    size -= n;
  }
}

void setInputWait(FileTable& files, int handle, InputWait inputWait) {
  readHandle(files, handle).inputWait = inputWait;
}

bool refillBuffer(ReadBuffer& in) {
  OpenFile& file = *in.source;
  if (file.countLines)
    file.linesBefore +=
        static_cast<std::uint64_t>(std::count(in.bytes.data(), in.bytes.data() + in.len, '\n'));
  const off_t chunkStart = file.consumed;
  size_t n;
  if (file.unixLines) {
    n = static_cast<size_t>(readChunk(file, file.raw.data(), kBufferSize));
  } else {
    const bool first = file.consumed == 0;  // the first chunk read decides the line ends
    n = static_cast<size_t>(readChunk(file, in.bytes.data(), kBufferSize));
    if (first) decideLineEnds(file, n);
    if (file.unixLines) std::memcpy(file.raw.data(), in.bytes.data(), n);  // the first chunk
  }
  if (file.unixLines) n = widenLineFeeds(file.raw.data(), n, in.bytes.data());
  in.pos = 0;
  in.len = n;
  // readChunk has looked for a byte 26 already: it noted where one is in this chunk.
  const bool mark = in.chunkMark >= chunkStart;
  in.noStrayBytes = !mark && !std::memchr(in.bytes.data(), 0, n);
  if (n == 0) in.endOfData = true;
  return n > 0;
}

void countLines(FileTable& files, int handle) { readHandle(files, handle).countLines = true; }

std::uint64_t lineOfNextByte(FileTable& files, int handle) {
  OpenFile& file = readHandle(files, handle);
  peekByte(file.input);  // the next byte may be in the next buffer
  const unsigned char* b = file.input.bytes.data();
  return file.linesBefore + static_cast<std::uint64_t>(std::count(b, b + file.input.pos, '\n')) + 1;
}

ReadNotes readNotes(FileTable& files, int handle) {
  OpenFile& file = readHandle(files, handle);
  ReadNotes notes;
  notes.byteOrderMark = file.byteOrderMark;
  notes.markOffset = file.input.markOffset;
  if (notes.markOffset >= 0 && file.readLimit >= 0)
    notes.bytesAfterMark = file.readLimit - notes.markOffset - 1;
  return notes;
}

void probeWritable(const Text& name, const std::string& path) {
  // Only a regular file: opening and closing a pipe's writing end would end its reader's
  // input, and a folder or device is the output step's to refuse.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  int fd = openDescriptor(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  if (errno == ENOENT) return;
  raiseNamedError(openErrorNumber(errno == ENXIO ? EACCES : errno, path, FileMode::Write), name,
                  path);
}

}  // namespace quill
