#pragma once
// The bytes read from a file open for read and not yet taken, and the only operations that
// move through them: the field reader and the record cutter take bytes by these alone.

#include <sys/types.h>

#include <cstddef>
#include <vector>

#include "textio/run_error.h"
#include "textio/stop_scan.h"

namespace quill {

struct InputFile;

struct ReadBuffer {
  std::vector<unsigned char> bytes;  // the data, and kStopScanSlack bytes of slack after it
  size_t pos = 0;                    // the next byte not yet taken
  size_t len = 0;                    // the bytes of data
  bool endOfData = false;            // a byte 26 or the end of the file was met
  bool noStrayBytes = false;         // the data holds no byte 0 and no byte 26
  off_t chunkMark = -1;         // file offset of the first byte 26 of the latest chunk holding one
  off_t markOffset = -1;        // file offset of the byte 26 that ended the data, -1 when none
  InputFile* source = nullptr;  // the file the next chunk comes from
};

// Reads the source's next chunk in place of the data, all of it taken; false (and endOfData)
// at the end of the file.
bool refillBuffer(ReadBuffer& in);

// True when a byte is buffered, refilling once every one is taken; false at the end of data.
inline bool fillBuffer(ReadBuffer& in) {
  return in.pos < in.len || (!in.endOfData && refillBuffer(in));
}

// The next byte, -1 at the end of the data. A byte 26 ends the data for good.
inline int peekByte(ReadBuffer& in) {
  if (!fillBuffer(in)) return -1;
  const unsigned char c = in.bytes[in.pos];
  if (c == 26) {
    in.endOfData = true;
    in.markOffset = in.chunkMark;
    in.pos = in.len;
    return -1;
  }
  return c;
}

// Takes the byte peekByte gave.
inline void skipByte(ReadBuffer& in) { ++in.pos; }

// The buffered bytes not yet taken, as they are (no refill): unreadCount of them, and
// kStopScanSlack readable bytes after those.
inline const unsigned char* unreadBytes(const ReadBuffer& in) { return in.bytes.data() + in.pos; }
inline size_t unreadCount(const ReadBuffer& in) { return in.len - in.pos; }

// How many of the buffered bytes come before the first one in stops (all when none does).
inline size_t bytesBeforeStop(const ReadBuffer& in, const StopSet& stops) {
  return findStop(in.bytes.data(), in.pos, in.len, stops) - in.pos;
}

// Takes n of the buffered bytes.
inline void takeBytes(ReadBuffer& in, size_t n) { in.pos += n; }

// Raises the run-time error with this number, naming the buffer's file.
[[noreturn]] void raiseReadError(int number, const ReadBuffer& in);
// Names the buffer's file in an error that reading it raised.
void noteReadFile(RunError& error, const ReadBuffer& in);

}  // namespace quill
