#pragma once
// How a handle is opened.

namespace quill {

enum class FileMode { Read, Write, Append };

}  // namespace quill
