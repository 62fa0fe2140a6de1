#pragma once
// Texts are byte strings of 0 to 32,767 bytes; these are the operations that build them.

#include <cstdint>
#include <string>

namespace quill {

using Text = std::string;

constexpr int kMaxTextLength = 32767;

enum class Order { Less, Equal, Greater };

// True for the control bytes 0 to 31 and 127, which a terminal acts on instead of showing.
inline bool isControlByte(char c) {
  return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 127;
}

// The first n bytes of s (all of s when n reaches its length); error 5 for n below 0.
Text leftText(const Text& s, int n);
// The last n bytes of s; error 5 for n below 0.
Text rightText(const Text& s, int n);
// At most n bytes of s from position start (counted from 1); error 5 for start < 1 or n < 0.
Text midText(const Text& s, int start, int n);
// a followed by b; error 5 when the result would pass 32,767 bytes.
Text joinText(const Text& a, const Text& b);
// Byte-wise order over unsigned bytes; a shorter prefix sorts first.
Order compareText(const Text& a, const Text& b);
// The one-byte text of a code 0 to 255; error 5 otherwise.
Text charText(int code);
// n copies of the byte with that code; error 5 for n below 0 or a code outside 0 to 255.
Text repeatChar(int n, int code);

}  // namespace quill
