#pragma once
// Cuts a whole log record of the common shape straight out of the read buffer, past the field
// reader: five fields, quoted texts or plain digits, separated by commas, ending in CR LF.

#include "textio/file_table.h"
#include "textio/text_ops.h"

namespace quill {

// The fields of one record as the field reader gives them.
struct RecordFields {
  Text* fileName;
  float* fileSize;
  Text* userName;
  Text* dateText;
  Text* fifthField;
};

// Takes the next record of a handle open for read when it has the common shape and lies whole
// in the buffer: "text",digits,"text","text","text" or digits, then CR LF, with no byte 0 or 26
// in it, no blank beside a separator and a size of at most eight digits up to 16,777,216.
// Anything else is refused (false), and nothing is taken: the field reader then reads the
// record from the same byte, with every value, error and position as ever.
bool cutRecord(FileTable& files, int handle, const RecordFields& fields);

}  // namespace quill
