#pragma once
// One record of a transfer log: five fields in log order.

#include "textio/record_cutter.h"
#include "textio/text_ops.h"

namespace quill {

// A record the field reader filled, field by field.
struct TransferRecord {
  Text fileName;
  float fileSize = 0;
  Text userName;
  Text dateText;    // MM-DD-YYYY
  Text fifthField;  // read to complete the record, never used
};

// The record as the scan takes every record: views of its texts.
inline RecordView viewOf(const TransferRecord& r) {
  return {r.fileName, r.fileSize, r.userName, r.dateText, r.fifthField};
}

}  // namespace quill
