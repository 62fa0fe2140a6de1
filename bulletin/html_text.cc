#include "bulletin/html_text.h"

#include "console/cp437_glyphs.h"

namespace quill {

void appendHtmlGlyph(std::string& out, unsigned char byte) {
  switch (byte) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    case '"':
      out += "&quot;";
      return;
  }
  out += cp437Utf8(byte);
}

std::string htmlText(std::string_view text) {
  std::string out;
  for (char c : text) appendHtmlGlyph(out, static_cast<unsigned char>(c));
  return out;
}

}  // namespace quill
