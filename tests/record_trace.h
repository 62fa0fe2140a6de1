#pragma once
// What reading a log gives, record by record, with the record cutter first (the field reader
// taking each record it refuses) or with the field reader alone: the twins' common trace, for
// the differential test and the field-reader fuzz target.

#include <cstdint>
#include <cstring>
#include <string>

#include "textio/field_reader.h"
#include "textio/file_table.h"
#include "textio/record_cutter.h"
#include "textio/run_error.h"

namespace quill {

// A single's bits, so that -0 and NaN payloads compare exactly.
inline std::string bitsOf(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return std::to_string(bits);
}

// Every record of a file, read with the cutter first (falling back on the field reader) or
// with the field reader alone: the values, then the error and where the reader stood.
inline std::string recordTrace(const std::string& path, bool withCutter) {
  FileTable files;
  files.lineWait = {};
  openFile(files, path, 1, FileMode::Read);
  std::string trace;
  Text a, c, d, e;
  float size = 0;
  RecordView cut;
  try {
    while (!atEnd(files, 1)) {
      if (withCutter && cutRecord(readBuffer(files, 1), cut)) {
        a = cut.fileName, size = cut.fileSize, c = cut.userName, d = cut.dateText;
        e = cut.fifthField;
      } else {
        readTextField(files, 1, a);
        size = readNumberField(files, 1);
        readTextField(files, 1, c);
        readTextField(files, 1, d);
        readTextField(files, 1, e);
      }
      trace += a + "|" + bitsOf(size) + "|" + c + "|" + d + "|" + e + "\n";
    }
  } catch (const RunError& error) {
    const OpenFile& f = *files.handles[1];
    trace += "error " + std::to_string(error.number) + " pos " +
             std::to_string(f.input->buffer.pos) + " of " + std::to_string(f.input->buffer.len) +
             " consumed " + std::to_string(f.input->consumed);
  }
  closeAllFiles(files);
  return trace;
}

}  // namespace quill
