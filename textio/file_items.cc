/*
 * Formats texts, numbers and line ends and passes the bytes to writeBytes, which checks the handle
 * and buffers them.
 */
#include "textio/file_items.h"

#include "textio/number_text.h"

namespace quill {

void putText(FileTable& files, int handle, const Text& text) {
  writeBytes(files, handle, text.data(), text.size());
}

void putNumber(FileTable& files, int handle, float value) {
  putText(files, handle, printedNumber(value));
}

void putNumber(FileTable& files, int handle, std::int64_t value) {
  putText(files, handle, printedNumber(value));
}

void endLine(FileTable& files, int handle) { writeBytes(files, handle, "\r\n", 2); }

void putRecord(FileTable& files, int handle, std::initializer_list<RecordItem> items) {
  Text line;
  for (const RecordItem& item : items) {
    // Compares addresses, not values, so equal items still get their comma: texts A and A give
    // "A","A" and the line end.
    if (&item != items.begin()) line += ',';
    line += item.isText ? '"' + item.text + '"' : workItemText(item.number);
  }
  line += "\r\n";
  putText(files, handle, line);
}

}  // namespace quill
