#pragma once
// The input side of a handle: a file read in chunks through its read buffer. A regular file is
// read as it stood at the open (a snapshot), with the rest of a line in progress waited for,
// and checked at each refill for a rewrite under the reader. A pipe is waited for, each time
// at most the input wait. A Unix text file's line feeds are read as CR LF.

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "textio/read_buffer.h"
#include "textio/text_ops.h"

namespace quill {

// What a read does while it waits for a pipe's slow writer (shows what it has so far).
struct InputWait {
  // Returns true once fd has something to read, false when the milliseconds ran out.
  bool (*wait)(void* context, int fd, int milliseconds) = nullptr;
  void* context = nullptr;
};

struct InputFile {
  int fd = -1;
  Text name;         // as the caller gave it, for the messages
  std::string path;  // the host path it resolved to
  ReadBuffer buffer;
  off_t readLimit = -1;  // a regular file: its size at the open, grown only to finish a line
  std::chrono::milliseconds lineWait{0};  // how long the end waits for a line in progress
  std::chrono::milliseconds pipeWait{0};  // a pipe: how long each read waits for data
  InputWait inputWait;                    // a pipe: what the wait does meanwhile
  off_t consumed = 0;                     // bytes of the file taken into the buffer so far
  off_t checkedTo = 0;                    // what was read when the file was last looked at
  bool unixLines = false;                 // line feeds alone end lines: each is read as CR LF
  bool byteOrderMark = false;             // the file starts with the UTF-8 byte-order mark
  std::vector<unsigned char> raw;         // a Unix file's chunk before its line feeds widen
  std::array<unsigned char, 256> head{};  // a regular file's first bytes, to see it rewritten
  size_t headSize = 0;
  bool countLines = false;        // keep linesBefore (the parameter file, for its warnings)
  std::uint64_t linesBefore = 0;  // line feeds in the buffers before the present one
};

// Opens a host path for reading: a regular file, or a pipe (FIFO) opened without waiting for
// its writer. A folder, device or socket is refused (error 75) without reading it.
void openInput(InputFile& in, const Text& name, const std::string& hostPath);
// Closes the descriptor.
void closeInput(InputFile& in);

// Error 75 when the regular file changed under the reader: it shrank below what was read, or
// its first bytes are no longer the ones read first.
void checkInputUnchanged(InputFile& in);
// The line, from 1, that holds the next byte a read takes.
std::uint64_t lineOfNextByte(InputFile& in);

// What reading found out about the file, for the warnings.
struct ReadNotes {
  bool byteOrderMark = false;
  off_t markOffset = -1;      // where a byte 26 ended the data, -1 when none did
  off_t bytesAfterMark = -1;  // bytes of the file after it, -1 when not known (a pipe)
};
ReadNotes readNotes(const InputFile& in);

}  // namespace quill
