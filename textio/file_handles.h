#pragma once
// The handle numbers of a run: one input at a time, and the three outputs of a pass.

namespace quill {

constexpr int kInputHandle = 1;   // the parameter file, then each transfer log in turn
constexpr int kPlainHandle = 2;   // the plain bulletin
constexpr int kColourHandle = 3;  // the colour bulletin
constexpr int kWorkHandle = 4;    // UPLOAD.WRK or DOWNLOAD.WRK
constexpr int kPageHandle = 5;    // the bulletins as a web page
constexpr int kJsonHandle = 6;    // the JSON export

}  // namespace quill
