#pragma once
// Printed items and work-file lines written to a handle open for write or append.

#include <cstdint>
#include <initializer_list>

#include "textio/file_table.h"
#include "textio/text_ops.h"

namespace quill {

// The text byte for byte.
void putText(FileTable& files, int handle, const Text& text);
// The printed number: its number text and one blank.
void putNumber(FileTable& files, int handle, float value);
void putNumber(FileTable& files, int handle, std::int64_t value);
// Carriage return and line feed.
void endLine(FileTable& files, int handle);

// One item of a work-file line: a text in double quotes or a number without blanks.
struct RecordItem {
  RecordItem(const Text& text) : isText(true), text(text) {}
  RecordItem(float number) : isText(false), number(number) {}
  bool isText;
  Text text;
  float number = 0;
};
// One work-file line: the items separated by commas, then the line end.
void putRecord(FileTable& files, int handle, std::initializer_list<RecordItem> items);

}  // namespace quill
