#pragma once
// The ANSI colour sequences of the colour bulletin.

#include "textio/text_ops.h"

namespace quill {

struct ColourEscapes {
  Text white, cyan, magenta, blue, yellow, green, red, blinkYellow, reset;
};

// Each entry is ESC followed by its SGR text ("[1;37;40m" for white, ...).
ColourEscapes buildColourEscapes();

}  // namespace quill
