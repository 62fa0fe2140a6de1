#pragma once
// Reads text and number fields, separated by commas and line ends, from a handle open for read.

#include "textio/file_table.h"
#include "textio/text_ops.h"

namespace quill {

// The next field as a text: quoted or unquoted, with the blank, comma and line-end rules.
// Error 62 at end of data, 5 for a field longer than 32,767 bytes.
Text readTextField(FileTable& files, int handle);
// The same into an existing text, reusing its storage (the per-record path).
void readTextField(FileTable& files, int handle, Text& field);
// The next field as a single: ends at a blank, comma or carriage return.
float readNumberField(FileTable& files, int handle);
// True when the very next byte is the end of data (no byte left, or a byte 26).
bool atEnd(FileTable& files, int handle);

}  // namespace quill
