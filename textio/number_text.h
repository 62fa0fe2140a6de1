#pragma once
// Number text: how a single or an integer becomes text in files and on the screen. The one
// home of every form, each named for its rule:
//   numberText      sign position and seven significant digits (the exponent form beyond);
//                   numberTextPlain is its twin by the general path alone
//   printedNumber   the number text and one blank, as the bulletins and the screen print it;
//                   printedLength its length without the text (inline for the whole numbers
//                   below ten million, the progress display's sizes); printedLengths those of
//                   many numbers, four at once where they are sizes
//   workItemText    the number text without its sign position's blank (the work file's
//                   items); putWorkItemText writes it in place, whole numbers straight in
// Each fast form has the general form as its plain twin, and the tests hold them together.

#include <cstdint>

#include "textio/text_ops.h"

namespace quill {

// 10 to the power of i, for i from 0 to 19.
inline constexpr std::uint64_t kPowersOfTen[] = {1,
                                                 10,
                                                 100,
                                                 1000,
                                                 10000,
                                                 100000,
                                                 1000000,
                                                 10000000,
                                                 100000000,
                                                 1000000000,
                                                 10000000000,
                                                 100000000000,
                                                 1000000000000,
                                                 10000000000000,
                                                 100000000000000,
                                                 1000000000000000,
                                                 10000000000000000,
                                                 100000000000000000,
                                                 1000000000000000000,
                                                 10000000000000000000u};

// How many decimal digits n has (one for 0): from its highest bit, corrected by one power of
// ten. (Setting the lowest bit moves no number across a power of ten.)
inline int decimalDigits(std::uint64_t n) {
  n |= 1;
  const int guess = (64 - __builtin_clzll(n)) * 1233 >> 12;
  return guess + (n >= kPowersOfTen[guess] ? 1 : 0);
}

// Sign position (blank or "-") and at most seven significant digits, exponent form beyond.
Text numberText(float value);
// The same by the general path alone, without the shortcut for whole numbers: the plain twin
// that numberText must always agree with.
Text numberTextPlain(float value);
// Sign position and every decimal digit; never the exponent form.
Text numberText(std::int64_t value);
inline Text numberText(std::int32_t value) { return numberText(static_cast<std::int64_t>(value)); }

// A printed number: the number text followed by one blank.
inline Text printedNumber(float value) {
  Text text = numberText(value);
  text += ' ';
  return text;
}
inline Text printedNumber(std::int64_t value) {
  Text text = numberText(value);
  text += ' ';
  return text;
}

// A whole number from 0 to 9,999,999: its number text is its digits after the sign position.
inline bool smallWhole(float value) {
  return value >= 0 && value < 10000000.0f &&
         static_cast<float>(static_cast<std::uint32_t>(value)) == value;
}

namespace detail {
size_t printedLengthOfAny(float value);
}  // namespace detail

// The length of a printed number (number text and one blank), without building its text: a
// whole number below ten million is its digits with a blank either side.
inline size_t printedLength(float value) {
  if (smallWhole(value))
    return static_cast<size_t>(decimalDigits(static_cast<std::uint32_t>(value))) + 2;
  return detail::printedLengthOfAny(value);
}

// printedLength of each of n numbers into lengths: four at once where the four are whole
// numbers from 0 to a hundred million (the singles of every size of up to eight digits, as
// the record cutter reads them), without a branch on which form each takes but for the rare
// one from ten million whose seventh digit rounds to 0; any other one by one.
void printedLengths(const float* values, int n, std::uint8_t* lengths);

// A number item of a work-file line: the number text without its sign position's blank. (Also
// the number of a warning, a chart's label and, with a 0 before a leading point, the export.)
Text workItemText(float value);
// The same written at out, which has room for kWorkItemRoom bytes, a whole number straight in,
// without a text of its own (the work file's lines; workItemText is its plain twin). Gives the
// end of what was written.
constexpr size_t kWorkItemRoom = 16;
char* putWorkItemText(char* out, float value);

// The nearest whole number, halves to the even neighbour (2.5 gives 2, -2.5 gives -2).
std::int64_t wholeNumber(float value);

}  // namespace quill
