#pragma once
// The numbered file handles 1 to 255: open, close, buffered byte input and output.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "textio/read_buffer.h"
#include "textio/text_ops.h"

namespace quill {

enum class FileMode { Read, Write, Append };

// What a read does before it waits for a pipe's slow writer (shows what it has so far).
struct InputWait {
  void (*wait)(void* context, int fd) = nullptr;  // returns once fd has something to read
  void* context = nullptr;
};

// One open handle. Reads and writes go through its buffer; logs are never loaded whole.
struct OpenFile {
  int fd = -1;
  FileMode mode = FileMode::Read;
  Text name;                          // as the caller gave it, for the messages
  std::string path;                   // the host path it resolved to
  ReadBuffer input;                   // read mode: what is read and not yet taken
  std::vector<unsigned char> output;  // write and append modes: bytes waiting to be written
  size_t outputSize = 0;
  dev_t device = 0;
  ino_t inode = 0;
  std::string newPath;  // write: the new file that replaces path when complete, else empty
  // Read mode only.
  off_t readLimit = -1;  // a regular file: its size at the open, grown only to finish a line
  std::chrono::milliseconds lineWait{0};  // the table's lineWait at the open
  InputWait inputWait;                    // a pipe or device: before a read would wait
  off_t consumed = 0;                     // bytes of the file taken into the buffer so far
  bool unixLines = false;                 // line feeds alone end lines: each is read as CR LF
  bool byteOrderMark = false;             // the file starts with the UTF-8 byte-order mark
  std::vector<unsigned char> raw;         // a Unix file's chunk before its line feeds are widened
  std::array<unsigned char, 256> head{};  // a regular file's first bytes, to see it rewritten
  bool countLines = false;                // keep linesBefore (the parameter file, for its warnings)
  std::uint64_t linesBefore = 0;          // line feeds in the buffers before the present one
  size_t headSize = 0;
};

// An output's new file, closed or open, waiting to be renamed over its target.
struct PendingOutput {
  Text name;           // as the caller gave it, for the messages
  std::string path;    // the host path it resolved to
  std::string target;  // the file it replaces
  std::string newPath;
};

struct FileTable {
  std::array<std::unique_ptr<OpenFile>, 256> handles;
  std::vector<PendingOutput> pending;
  int capturedHandle = 0;  // a handle whose writes are also kept in captured (0: none)
  std::string captured;
  // How long the end of a regular file's snapshot waits for a line that a writer has begun.
  std::chrono::milliseconds lineWait{2000};
};

// Opens a DOS file name as handle 1 to 255 in the mode; a failed open leaves it closed. A
// regular file opened for read is read as it stands now: what is appended later is not read,
// except the rest of a line that was being written at the open (waited for up to lineWait).
// Its content is checked at each refill: error 75 when it shrinks below what was read or its
// first bytes change (a rotation that truncates and rewrites it).
// An output opened for write goes to a new file beside it when it can (see planOutput), which
// its close renames over it; an append to an output whose new file waits goes on in that file.
void openFile(FileTable& files, const Text& name, int handle, FileMode mode);
// The same for a name that is already a host path (one given on the command line).
void openHostFile(FileTable& files, const Text& name, const std::string& hostPath, int handle,
                  FileMode mode);
// Writes what is pending and closes the handle; a closed handle is left alone. An output's
// new file is renamed over it.
void closeFile(FileTable& files, int handle);
// The same, except that the output's new file waits for an append (a later section) and
// replaces the output only when that append is closed, or at closeAllFiles.
void closeForAppend(FileTable& files, int handle);
// Closes every open handle and renames every waiting new file over its output, all of them
// even when one fails; then reports the first failure.
void closeAllFiles(FileTable& files);
// Error 75 when the regular file open for read on the handle changed under the reader: it
// shrank below what was read, or its first bytes are no longer the ones read first.
void checkUnchanged(FileTable& files, int handle);

// The open handle with this number; error 52 for a number outside 1 to 255 or not open.
OpenFile& openHandle(FileTable& files, int handle);
// The handle open for reading (errors 52, 62 as the read operations give them).
OpenFile& readHandle(FileTable& files, int handle);
// The read buffer of the handle open for reading (the same errors): good while it stays open.
inline ReadBuffer& readBuffer(FileTable& files, int handle) {
  return readHandle(files, handle).input;
}
// Appends bytes to a handle open for write or append (errors 52, 54).
void writeBytes(FileTable& files, int handle, const char* data, size_t size);

// Raises the run-time error with this number, naming the handle's file.
[[noreturn]] void raiseFileError(int number, const OpenFile& file);

// Has reads of a handle open for read call inputWait before they wait for data (a pipe or
// FIFO whose writer is slow).
void setInputWait(FileTable& files, int handle, InputWait inputWait);

// Starts counting the lines of a handle just opened for read, for lineOfNextByte.
void countLines(FileTable& files, int handle);
// The line, from 1, that holds the next byte a read of the handle takes.
std::uint64_t lineOfNextByte(FileTable& files, int handle);

// What reading a handle open for read found out about its file, for the warnings.
struct ReadNotes {
  bool byteOrderMark = false;
  off_t markOffset = -1;      // where a byte 26 ended the data, -1 when none did
  off_t bytesAfterMark = -1;  // bytes of the file after it, -1 when not known (a pipe)
};
ReadNotes readNotes(FileTable& files, int handle);

// Opens an existing regular file at a name's host path for writing without emptying it, to
// learn now whether its output step will be able to write it: the output step's error (75 for
// a read-only file, ...) when not. A file that does not exist, and a pipe, folder or device,
// are left to that step.
void probeWritable(const Text& name, const std::string& hostPath);

}  // namespace quill
