#include "bulletin/bulletin_cells.h"

#include "textio/number_text.h"

namespace quill {

Text nameCell(const Text& name) {
  // The name followed by 19 blanks, cut to 20; cutting first keeps any name length legal.
  Text cell = leftText(leftText(name, 20) + Text(19, ' '), 20);
  for (char& c : cell)
    if (isControlByte(c)) c = '?';
  return cell;
}

Text countCell(float value, int width) {
  return rightText(Text(static_cast<size_t>(width), ' ') + numberText(value), width);
}

}  // namespace quill
