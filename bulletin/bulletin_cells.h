#pragma once
// The cells of a bulletin row: name, files and bytes in 45 columns.

#include "textio/text_ops.h"

namespace quill {

constexpr const char* kColumnHeader = "   NAME                    FILES        BYTES";

// The name's first 20 bytes, blank-padded; an empty name gives 19 blanks. A caller typed the
// name, and every caller reads the bulletin: its control bytes (0 to 31 and 127) are written
// as "?" in their columns, so that no name can steer a reader's terminal.
Text nameCell(const Text& name);
// The number text right-aligned in width columns, losing its leftmost bytes when longer.
Text countCell(float value, int width);

}  // namespace quill
