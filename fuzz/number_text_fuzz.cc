// Every finite single has a number text, and the work-file item of it reads back as the
// number within the rounding to seven significant digits.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "textio/number_field.h"
#include "textio/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 4) return 0;
  float value;
  std::memcpy(&value, data, sizeof value);
  if (!std::isfinite(value)) return 0;  // no field ever reads as NaN or infinity
  quill::Text text = quill::numberText(value);
  if (text.empty() || text.size() > 13 || (text[0] != ' ' && text[0] != '-')) std::abort();
  if ((text[0] == '-') != (value < 0)) std::abort();
  quill::Text item = quill::workItemText(value);
  float back = quill::numberFromField(item);
  // Seven digits cut with the eighth deciding: at most half a unit of the seventh digit off,
  // plus the rounding of the text back to a single.
  double tolerance = std::fabs(static_cast<double>(value)) * 5.000001e-7 + 1e-45;
  if (std::fabs(static_cast<double>(back) - static_cast<double>(value)) > tolerance * 1.2)
    std::abort();
  if (quill::printedNumber(value) != text + " ") std::abort();
  return 0;
}
