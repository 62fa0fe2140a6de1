#pragma once
// Bytes to standard output, and the redirected stream: the console's text with CR LF line ends.

#include <cstddef>

#include "console/console.h"

namespace quill {

// Writes bytes to the console's descriptor at once; after a failed write, nothing more.
void writeOutput(Console& console, const char* data, std::size_t size);
// Room for n more bytes in the pending buffer (at most its size), writing it out when full.
char* outputRoom(Console& console, std::size_t n);
// Writes what is pending.
void flushOutput(Console& console);

// An item of the stream under the fit rule, wrapping at column 80 on the stream's own column.
void streamItem(Console& console, const char* data, std::size_t size);
// A carriage return and line feed.
void streamEndLine(Console& console);

}  // namespace quill
