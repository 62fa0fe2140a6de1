#include "textio/number_field.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "textio/run_error.h"

namespace quill {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c, int base) {
  c = upper(c);
  int v = isDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
  return v < base ? v : -1;
}

// A whole number in base 8 or 16 from position i; stops at the first non-digit.
std::uint64_t radixValue(const Text& s, size_t& i, int base) {
  std::uint64_t value = 0;
  for (int d; i < s.size() && (d = digitValue(s[i], base)) >= 0; ++i) {
    if (value > (UINT64_MAX - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base))
      raiseError(6);
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  return value;
}

void checkTypeMark(char mark, double value) {
  if (mark == '%' && !(value == std::floor(value) && value >= -32768 && value <= 32767))
    raiseError(13);
  if (mark == '&' && !(value >= -2147483648.0 && value <= 2147483647.0)) raiseError(13);
}

}  // namespace

float numberFromField(const Text& field) {
  // Plain digits, as in every size a board writes: converting the exact whole number rounds
  // to the nearest single just as the general path does.
  if (!field.empty() && field.size() <= 18) {
    std::uint64_t whole = 0;
    size_t i = 0;
    for (; i < field.size() && isDigit(field[i]); ++i)
      whole = whole * 10 + static_cast<std::uint64_t>(field[i] - '0');
    if (i == field.size()) return static_cast<float>(whole);
  }
  return numberFromFieldPlain(field);
}

float numberFromFieldPlain(const Text& field) {
  Text s;
  s.reserve(field.size());
  for (char c : field)
    if (c != '\t' && c != '\n') s += c;

  size_t i = 0;
  if (i < s.size() && s[i] == '&') {
    char kind = i + 1 < s.size() ? upper(s[i + 1]) : '\0';
    if (kind != 'H' && kind != 'O' && !isDigit(kind)) return 0.0f;
    i += isDigit(kind) ? 1 : 2;
    size_t first = i;
    std::uint64_t value = radixValue(s, i, kind == 'H' ? 16 : 8);
    if (i == first) return 0.0f;
    if (i < s.size()) checkTypeMark(s[i], static_cast<double>(value));
    return static_cast<float>(value);  // rounded once, straight to the nearest single
  }

  // Copy the longest prefix that forms a number into a plain C form for strtod.
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  size_t digits = 0;
  for (; i < s.size() && isDigit(s[i]); ++i, ++digits) number += s[i];
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    for (; i < s.size() && isDigit(s[i]); ++i, ++digits) number += s[i];
  }
  if (digits == 0) return 0.0f;
  if (i < s.size() && (upper(s[i]) == 'E' || upper(s[i]) == 'D')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    size_t first = j;
    for (; j < s.size() && isDigit(s[j]); ++j) exponent += s[j];
    if (j > first) {
      number += exponent;
      i = j;
    }
  }
  // Rounded once, straight from the decimal text, to the nearest single.
  float value = std::strtof(number.c_str(), nullptr);
  if (std::isinf(value)) raiseError(6);
  if (i < s.size()) checkTypeMark(s[i], std::strtod(number.c_str(), nullptr));  // as written
  return value;
}

}  // namespace quill
