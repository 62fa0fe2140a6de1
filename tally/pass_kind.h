#pragma once
// The two passes of a run: uploads first, then downloads.

namespace quill {

enum class PassKind { Uploads, Downloads };

}  // namespace quill
