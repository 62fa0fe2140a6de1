#pragma once
// Code page 437: the glyph of every byte, so no byte ever reaches a terminal as a control.

#include <cstdint>
#include <string>

namespace quill {

// The Unicode code point of the CP437 glyph of a byte (1 is U+263A, 27 is U+2190).
char32_t cp437CodePoint(unsigned char byte);
// That glyph in UTF-8.
const std::string& cp437Utf8(unsigned char byte);

}  // namespace quill
