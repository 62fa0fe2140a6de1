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

#include "textio/file_mode.h"
#include "textio/input_file.h"
#include "textio/output_set.h"
#include "textio/read_buffer.h"
#include "textio/text_ops.h"

namespace quill {

// One open handle: an input read through its buffer (logs are never loaded whole), or an
// output whose bytes wait in a buffer of their own.
struct OpenFile {
  int fd = -1;
  FileMode mode = FileMode::Read;
  Text name;         // as the caller gave it, for the messages
  std::string path;  // the host path it resolved to
  dev_t device = 0;
  ino_t inode = 0;
  std::unique_ptr<InputFile> input;   // read mode
  std::vector<unsigned char> output;  // write and append modes: bytes waiting to be written
  size_t outputSize = 0;
};

struct FileTable {
  std::array<std::unique_ptr<OpenFile>, 256> handles;
  OutputSet outputs;       // every output of the run, committed together at the end
  int capturedHandle = 0;  // a handle whose writes are also kept in captured (0: none)
  std::string captured;
  // How long the end of a regular file's snapshot waits for a line that a writer has begun.
  std::chrono::milliseconds lineWait{2000};
  // How long a read of a pipe waits for something to come through it.
  std::chrono::milliseconds pipeWait{std::chrono::seconds(600)};
};

// Opens a DOS file name as handle 1 to 255 in the mode; a failed open leaves it closed. An
// input is read as openInput says. An output is decided as planOutput says; a write goes to
// its new file (or in place), and an append to an output written earlier in the run goes on
// where that write ended (an append to an output not yet written goes on in place).
void openFile(FileTable& files, const Text& name, int handle, FileMode mode);
// The same for a name that is already a host path (one given on the command line).
void openHostFile(FileTable& files, const Text& name, const std::string& hostPath, int handle,
                  FileMode mode);
// From now on the run's end waits for whatever its outputs are written: their new files begin
// reaching the disk as they are written, not only once each is complete. Before that the disk
// has the rest of the run to take each in.
inline void syncAsWritten(FileTable& files) { files.outputs.syncAhead = true; }
// Decides an output before the run writes anything (see planOutput): its errors come now.
void planOutputFile(FileTable& files, const Text& name, const std::string& hostPath);
// Writes what is pending and closes the handle; a closed handle is left alone. An output's
// writing is then finished: its new file synced, ready for the commit.
void closeFile(FileTable& files, int handle);
// The same, except that the output is not finished: a later append (a later section) goes on.
void closeForAppend(FileTable& files, int handle);
// The end of a completed run: closes every open handle, finishing its output, and commits
// every output. Every step is tried even when one fails; then the first failure is reported.
void closeAllFiles(FileTable& files);
// The end of a failed run: closes every open handle without finishing an output, and commits
// only the outputs whose writing had finished. What is left unfinished, named.
OutputsLeft abandonFiles(FileTable& files);
// Error 75 when the regular file open for read on the handle changed under the reader: it
// shrank below what was read, or its first bytes are no longer the ones read first.
void checkUnchanged(FileTable& files, int handle);

// The open handle with this number; error 52 for a number outside 1 to 255 or not open.
OpenFile& openHandle(FileTable& files, int handle);
// The handle open for reading (errors 52, 62 as the read operations give them).
OpenFile& readHandle(FileTable& files, int handle);
// The read buffer of the handle open for reading (the same errors): good while it stays open.
inline ReadBuffer& readBuffer(FileTable& files, int handle) {
  return readHandle(files, handle).input->buffer;
}
// Appends bytes to a handle open for write or append (errors 52, 54).
void writeBytes(FileTable& files, int handle, const char* data, size_t size);

// Raises the run-time error with this number, naming the handle's file.
[[noreturn]] void raiseFileError(int number, const OpenFile& file);

// Has reads of a handle open for read on a pipe call inputWait while they wait for data.
void setInputWait(FileTable& files, int handle, InputWait inputWait);

// Starts counting the lines of a handle just opened for read, for lineOfNextByte.
void countLines(FileTable& files, int handle);
// The line, from 1, that holds the next byte a read of the handle takes.
std::uint64_t lineOfNextByte(FileTable& files, int handle);
// What reading a handle open for read found out about its file, for the warnings.
ReadNotes readNotes(FileTable& files, int handle);

}  // namespace quill
