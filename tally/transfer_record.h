#pragma once
// One record of a transfer log: five fields in log order.

#include "textio/text_ops.h"

namespace quill {

struct TransferRecord {
  Text fileName;
  float fileSize = 0;
  Text userName;
  Text dateText;    // MM-DD-YYYY
  Text fifthField;  // read to complete the record, never used
};

}  // namespace quill
