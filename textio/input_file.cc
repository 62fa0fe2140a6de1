#include "textio/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "textio/io_errors.h"
#include "textio/run_error.h"

namespace quill {

namespace {

constexpr size_t kBufferSize = 1 << 16;  // also how much of a file decides its line ends
// A Unix file's chunk doubles at most when every byte is a line feed.
constexpr size_t kReadBufferSize = 2 * kBufferSize + kStopScanSlack;
// How much of a regular file is read between two looks for a change under the reader. Each
// look is two system calls, which at every chunk took a twentieth of a pass; the end of the
// snapshot and the end of the pass are looked at as well.
constexpr off_t kChangeLookBytes = 1 << 20;
// How often the wait for the rest of a line in progress looks at the file.
constexpr auto kLineWaitStep = std::chrono::milliseconds(5);

[[noreturn]] void raiseInputError(int number, const InputFile& in, const std::string& detail) {
  throw namedError(number, in.name, in.path, detail);
}

// The snapshot of a regular file ends inside a line: a record the board is still writing.
// Wait a moment for its line end, and take the line whole; a line that does not end in time
// ends where it is.
void finishLineInProgress(InputFile& in) {
  unsigned char last = 0;
  if (in.readLimit == 0 || pread(in.fd, &last, 1, in.readLimit - 1) != 1 || last == '\n') return;
  const auto deadline = std::chrono::steady_clock::now() + in.lineWait;
  off_t at = in.readLimit;  // what is scanned stays scanned from one look to the next
  for (;;) {
    struct stat st;
    if (fstat(in.fd, &st) != 0 || st.st_size < in.readLimit) return;
    unsigned char chunk[4096];
    while (at < st.st_size) {
      ssize_t n = pread(in.fd, chunk, sizeof chunk, at);
      if (n <= 0) return;
      if (const void* lf = std::memchr(chunk, '\n', static_cast<size_t>(n))) {
        in.readLimit = at + (static_cast<const unsigned char*>(lf) - chunk) + 1;
        return;
      }
      at += n;
    }
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(kLineWaitStep);
  }
}

bool changedUnderReader(const InputFile& in) {
  struct stat st;
  if (fstat(in.fd, &st) != 0 || st.st_size < in.consumed) return true;
  unsigned char now[sizeof in.head];
  return pread(in.fd, now, in.headSize, 0) != static_cast<ssize_t>(in.headSize) ||
         std::memcmp(now, in.head.data(), in.headSize) != 0;
}

[[noreturn]] void raiseChanged(const InputFile& in) {
  raiseInputError(75, in, "it changed while it was being read (truncated or written over)");
}

// A pipe: waits until it has something to read (or its writer has gone), at most pipeWait.
void waitForPipe(InputFile& in) {
  pollfd ready{in.fd, POLLIN, 0};
  if (poll(&ready, 1, 0) > 0) return;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + in.pipeWait;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const int ms =
        static_cast<int>(std::max<long long>(0, std::min<long long>(left.count(), 1000)));
    bool got;
    if (in.inputWait.wait) {
      got = in.inputWait.wait(in.inputWait.context, in.fd, ms);
    } else {
      ready.revents = 0;
      got = poll(&ready, 1, ms) > 0;
    }
    if (got) return;
    if (Clock::now() >= deadline)
      raiseInputError(
          75, in,
          "nothing came through it within " +
              std::to_string(std::chrono::ceil<std::chrono::seconds>(in.pipeWait).count()) + " s");
  }
}

ssize_t readChunk(InputFile& in, unsigned char* into, size_t want) {
  if (in.readLimit >= 0) {
    if (in.consumed >= in.checkedTo + kChangeLookBytes) {
      if (changedUnderReader(in)) raiseChanged(in);
      in.checkedTo = in.consumed;
    }
    if (in.consumed >= in.readLimit) {  // the end of the snapshot: once a pass
      finishLineInProgress(in);
      if (in.consumed > 0 && changedUnderReader(in)) raiseChanged(in);
    }
    want = std::min(want, static_cast<size_t>(in.readLimit - in.consumed));
    if (want == 0) return 0;
  }
  ssize_t n;
  for (;;) {
    if (in.readLimit < 0) waitForPipe(in);
    n = read(in.fd, into, want);
    if (n >= 0 || (errno != EINTR && errno != EAGAIN)) break;
  }
  if (n < 0) raiseNamedError(ioErrorNumber(errno), in.name, in.path);
  if (n == 0 && in.readLimit >= 0) raiseChanged(in);  // it shrank below its snapshot
  if (in.consumed == 0 && in.readLimit >= 0) {
    in.headSize = std::min(in.head.size(), static_cast<size_t>(n));
    std::memcpy(in.head.data(), into, in.headSize);
  }
  if (const void* mark = std::memchr(into, 26, static_cast<size_t>(n)))
    in.buffer.chunkMark = in.consumed + (static_cast<const unsigned char*>(mark) - into);
  in.consumed += n;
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
void decideLineEnds(InputFile& in, size_t n) {
  const unsigned char* b = in.buffer.bytes.data();
  in.byteOrderMark = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
  in.unixLines = std::memchr(b, '\n', n) && !std::memchr(b, '\r', n);
  if (in.unixLines) in.raw.resize(kBufferSize);
}

}  // namespace

void raiseReadError(int number, const ReadBuffer& in) {
  raiseNamedError(number, in.source->name, in.source->path);
}

void noteReadFile(RunError& error, const ReadBuffer& in) {
  noteErrorFile(error, in.source->name, in.source->path);
}

void openInput(InputFile& in, const Text& name, const std::string& path) {
  in.name = name;
  in.path = path;
  // Without waiting: a FIFO's open would otherwise wait for a writer, without end.
  do in.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (in.fd < 0 && errno == EINTR);
  if (in.fd < 0) raiseNamedError(openErrorNumber(errno, path, FileMode::Read), name, path);
  struct stat st;
  if (fstat(in.fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
    closeInput(in);
    raiseInputError(75, in, "a folder, device or socket is not read");
  }
  in.buffer.bytes.resize(kReadBufferSize);
  in.buffer.source = &in;
  if (S_ISREG(st.st_mode)) in.readLimit = st.st_size;
}

void closeInput(InputFile& in) {
  if (in.fd >= 0) ::close(in.fd);
  in.fd = -1;
}

bool refillBuffer(ReadBuffer& buffer) {
  InputFile& in = *buffer.source;
  if (in.countLines)
    in.linesBefore += static_cast<std::uint64_t>(
        std::count(buffer.bytes.data(), buffer.bytes.data() + buffer.len, '\n'));
  const off_t chunkStart = in.consumed;
  size_t n;
  if (in.unixLines) {
    n = static_cast<size_t>(readChunk(in, in.raw.data(), kBufferSize));
  } else {
    const bool first = in.consumed == 0;  // the first chunk read decides the line ends
    n = static_cast<size_t>(readChunk(in, buffer.bytes.data(), kBufferSize));
    if (first) decideLineEnds(in, n);
    if (in.unixLines) std::memcpy(in.raw.data(), buffer.bytes.data(), n);  // the first chunk
  }
  if (in.unixLines) n = widenLineFeeds(in.raw.data(), n, buffer.bytes.data());
  buffer.pos = 0;
  buffer.len = n;
  // readChunk has looked for a byte 26 already: it noted where one is in this chunk.
  const bool mark = buffer.chunkMark >= chunkStart;
  buffer.noStrayBytes = !mark && !std::memchr(buffer.bytes.data(), 0, n);
  if (n == 0) buffer.endOfData = true;
  return n > 0;
}

void checkInputUnchanged(InputFile& in) {
  if (in.readLimit >= 0 && in.consumed > 0 && changedUnderReader(in)) raiseChanged(in);
}

std::uint64_t lineOfNextByte(InputFile& in) {
  peekByte(in.buffer);  // the next byte may be in the next buffer
  const unsigned char* b = in.buffer.bytes.data();
  return in.linesBefore + static_cast<std::uint64_t>(std::count(b, b + in.buffer.pos, '\n')) + 1;
}

ReadNotes readNotes(const InputFile& in) {
  ReadNotes notes;
  notes.byteOrderMark = in.byteOrderMark;
  notes.markOffset = in.buffer.markOffset;
  if (notes.markOffset >= 0 && in.readLimit >= 0)
    notes.bytesAfterMark = in.readLimit - notes.markOffset - 1;
  return notes;
}

}  // namespace quill
