#pragma once
// Texts are byte strings of 0 to 32,767 bytes; these are the operations that build them.

#include <cstdint>
#include <cstring>
#include <string>

namespace quill {

using Text = std::string;

constexpr int kMaxTextLength = 32767;

enum class Order { Less, Equal, Greater };

// True for the control bytes 0 to 31 and 127, which a terminal acts on instead of showing.
inline bool isControlByte(char c) {
  return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 127;
}

// Copies n bytes from `from` to `to` (which do not overlap). A name of 8 to 16 bytes, nearly
// every caller's, goes by two overlapping moves, not by a call; nothing is read for n = 0.
inline void copyBytes(char* to, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n != 0) {
    std::memcpy(to, from, n);
  }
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
