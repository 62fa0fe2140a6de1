#pragma once
// Cuts a whole log record of the common shape straight out of the read buffer, past the field
// reader: five fields, quoted texts or plain digits, separated by commas, ending in CR LF.

#include <string_view>

#include "textio/read_buffer.h"

namespace quill {

// The five fields of one record as the field reader gives them, as views: of the read buffer
// when the cutter took the record, or of the texts the field reader filled.
struct RecordView {
  std::string_view fileName;
  float fileSize = 0;
  std::string_view userName;
  std::string_view dateText;
  std::string_view fifthField;
};

// Takes the next record of a file's read buffer when it has the common shape and lies whole
// in the buffer: "text",digits,"text","text","text" or digits, then CR LF, with no byte 0 or 26
// in it, no blank beside a separator, and digits of one to eight for the size.
// Its texts are views of the buffer, good until the next other read of the file (which may
// move or refill it). Anything else is refused (false), and nothing is taken: the field reader
// then reads the record from the same byte, with every value, error and position as ever.
bool cutRecord(ReadBuffer& in, RecordView& record);

// The unread bytes of a read buffer, for cutting one record after another without going back
// to the buffer for each: openCut takes them as they are (no refill), closeCut takes from the
// buffer what was cut. The buffer must not be read otherwise in between.
struct CutBytes {
  const unsigned char* bytes;
  size_t count;
  bool noStrayBytes;
  size_t taken = 0;
};
inline CutBytes openCut(const ReadBuffer& in) {
  return {unreadBytes(in), unreadCount(in), in.noStrayBytes};
}
inline void closeCut(ReadBuffer& in, const CutBytes& cut) { takeBytes(in, cut.taken); }
// cutRecord of the bytes.
bool cutRecord(CutBytes& cut, RecordView& record);

}  // namespace quill
