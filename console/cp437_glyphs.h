#pragma once
// Code page 437: the glyph of every byte, so no byte ever reaches a terminal as a control.

#include <cstdint>
#include <string>

namespace quill {

// How the operator's terminal takes characters: UTF-8, or only the 7-bit ASCII bytes.
enum class Charset { Utf8, Ascii };

// The Unicode code point of the CP437 glyph of a byte (1 is U+263A, 27 is U+2190).
char32_t cp437CodePoint(unsigned char byte);
// That glyph in UTF-8.
const std::string& cp437Utf8(unsigned char byte);
// The glyph of a byte in a character set: UTF-8 as above; in ASCII a stand-in of one byte
// from 32 to 126 (a letter without its accent, a box line as "-", "|" or "+", a shade or block
// as "#", 0 as a blank, "?" for the rest), so no byte above 127 reaches the terminal.
const std::string& cp437Glyph(unsigned char byte, Charset charset);

}  // namespace quill
