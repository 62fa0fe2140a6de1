#pragma once
// Bytes of a bulletin as HTML text: each code page 437 byte as its Unicode glyph, the markup
// characters escaped, for the page's text, its title and its charts' labels.

#include <string>
#include <string_view>

#include "textio/text_ops.h"

namespace quill {

// Appends one byte as HTML text.
void appendHtmlGlyph(std::string& out, unsigned char byte);
// A text as HTML text.
std::string htmlText(std::string_view text);

}  // namespace quill
