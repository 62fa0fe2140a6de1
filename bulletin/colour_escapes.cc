/*
 * Builds each sequence from ESC (byte 27); the values are positional, so they must follow the
 * field order of ColourEscapes.
 */
#include "bulletin/colour_escapes.h"

namespace quill {

ColourEscapes buildColourEscapes() {
  const Text esc = charText(27);
  return ColourEscapes{esc + "[1;37;40m", esc + "[1;36;40m",  esc + "[1;35;40m",
                       esc + "[1;34;40m", esc + "[1;33;40m",  esc + "[1;32;40m",
                       esc + "[1;31;40m", esc + "[0;1;5;33m", esc + "[0m"};
}

}  // namespace quill
