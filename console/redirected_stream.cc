#include "console/redirected_stream.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "console/cp437_glyphs.h"

namespace quill {

namespace {

// Every byte as the redirected stream writes it: control bytes 0 to 31 become "?".
constexpr std::array<unsigned char, 256> kStreamByte = [] {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b)
    table[static_cast<size_t>(b)] = b < 32 ? '?' : static_cast<unsigned char>(b);
  return table;
}();

// The stream on a terminal: control bytes as "?", bytes from 127 up as their CP437 glyphs in
// the terminal's character set, so that no byte reaches the terminal raw.
void copyAsGlyphs(Console& console, const unsigned char* in, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    if (in[k] < 127) {
      *outputRoom(console, 1) = static_cast<char>(kStreamByte[in[k]]);
    } else {
      const std::string& glyph = cp437Glyph(in[k], console.charset);
      std::memcpy(outputRoom(console, glyph.size()), glyph.data(), glyph.size());
    }
  }
}

}  // namespace

void writeOutput(Console& console, const char* data, size_t size) {
  while (size && !console.outputFailed) {
    ssize_t n = write(console.outputFd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      console.outputFailed = true;  // the screen is not a file: losing it never stops the run
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

char* outputRoom(Console& console, size_t n) {
  if (console.pendingSize + n > console.pending.size()) flushOutput(console);
  char* at = console.pending.data() + console.pendingSize;
  console.pendingSize += n;
  return at;
}

void flushOutput(Console& console) {
  writeOutput(console, console.pending.data(), console.pendingSize);
  console.pendingSize = 0;
}

void streamEndLine(Console& console) {
  char* out = outputRoom(console, 2);
  out[0] = '\r';
  out[1] = '\n';
  console.streamColumn = 1;
}

// The stream may end up on a terminal after all (through a pipe to a pager), so the control
// bytes that a log's fields carry are written as "?".
void streamItem(Console& console, const char* data, size_t size) {
  if (itemStartsNewRow(console.streamColumn, size)) streamEndLine(console);
  for (size_t i = 0; i < size;) {
    if (console.streamColumn > kScreenColumns) streamEndLine(console);
    size_t n = std::min(size - i, static_cast<size_t>(kScreenColumns + 1 - console.streamColumn));
    const unsigned char* in = reinterpret_cast<const unsigned char*>(data + i);
    console.streamColumn += static_cast<int>(n);
    i += n;
    if (console.streamGlyphs) {
      copyAsGlyphs(console, in, n);
      continue;
    }
    char* out = outputRoom(console, n);
    bool control = false;
    for (size_t k = 0; k < n; ++k) control |= in[k] < 32;
    std::memcpy(out, in, n);
    if (control)
      for (size_t k = 0; k < n; ++k) out[k] = static_cast<char>(kStreamByte[in[k]]);
  }
}

}  // namespace quill
