#pragma once
// The cells of a bulletin row: name, files and bytes in 45 columns.

#include "tally/user_tally.h"

namespace quill {

constexpr const char* kColumnHeader = "   NAME                    FILES        BYTES";

// The name's first 20 bytes, blank-padded; an empty name gives 19 blanks.
Text nameCell(const Text& name);
// The number text right-aligned in width columns, losing its leftmost bytes when longer.
Text countCell(float value, int width);

}  // namespace quill
