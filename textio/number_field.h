#pragma once
// The value of a number field's text: decimal, E/D exponents, &H hex, &O octal, type marks.

#include "textio/text_ops.h"

namespace quill {

// Reads the leading number of the field text, rounded to the nearest single; no digits give 0.
// Errors: 6 for a value beyond the single range, 13 for a type mark that does not fit.
float numberFromField(const Text& field);
// The same by the general path alone, without the shortcut for plain digits: the plain twin
// that numberFromField must always agree with.
float numberFromFieldPlain(const Text& field);

}  // namespace quill
