/*
 * Cuts, joins, fills and compares byte texts without shared state; the builders check their int
 * arguments first and count on raiseError not returning, since a negative value cast to size_t
 * would become a huge count.
 */
#include "textio/text_ops.h"

#include <cstring>

#include "textio/run_error.h"

namespace quill {

Text leftText(const Text& s, int n) {
  if (n < 0) raiseError(5);
  return s.substr(0, static_cast<size_t>(n));
}

Text rightText(const Text& s, int n) {
  if (n < 0) raiseError(5);
  size_t count = static_cast<size_t>(n);
  // Taking the whole text when count reaches its size keeps the subtraction from wrapping below
  // zero.
  return count >= s.size() ? s : s.substr(s.size() - count);
}

Text midText(const Text& s, int start, int n) {
  if (n < 0 || start < 1) raiseError(5);
  size_t from = static_cast<size_t>(start) - 1;
  // A start past the end gives an empty text, where substr would throw for from above the size:
  // "abc" with start 5 gives from 4.
  if (from >= s.size()) return Text();
  return s.substr(from, static_cast<size_t>(n));
}

Text joinText(const Text& a, const Text& b) {
  if (a.size() + b.size() > static_cast<size_t>(kMaxTextLength)) raiseError(5);
  return a + b;
}

Order compareText(const Text& a, const Text& b) {
  // Only short texts are compared (date keys of at most 8 bytes, the ranking key against
  // "F"): a plain loop beats the library call.
  size_t common = a.size() < b.size() ? a.size() : b.size();
  int c = 0;
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a.data());
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b.data());
  // Stops at the first differing byte, so c keeps that difference's sign; 0xE9 against 'z' gives
  // 233 - 122 = 111, Greater.
  for (size_t i = 0; i < common && c == 0; ++i) c = static_cast<int>(x[i]) - static_cast<int>(y[i]);
  if (c < 0) return Order::Less;
  if (c > 0) return Order::Greater;
  if (a.size() == b.size()) return Order::Equal;
  return a.size() < b.size() ? Order::Less : Order::Greater;
}

Text charText(int code) {
  if (code < 0 || code > 255) raiseError(5);
  return Text(1, static_cast<char>(code));
}

Text repeatChar(int n, int code) {
  // A count above kMaxTextLength is also error 5, raised before anything is allocated.
  if (n < 0 || code < 0 || code > 255 || n > kMaxTextLength) raiseError(5);
  return Text(static_cast<size_t>(n), static_cast<char>(code));
}

}  // namespace quill
