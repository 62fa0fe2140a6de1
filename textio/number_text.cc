#include "textio/number_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quill {

namespace {

// The leading significant digits of a positive finite value, exact (never rounded), and the
// power of ten of the first digit. Only eight digits are ever needed.
struct LeadingDigits {
  char digits[9];  // eight digits, zero-padded on the right
  int firstPower;
};

// Every digit of the exact decimal expansion: 112 significant digits hold every single,
// subnormals included, so the C library's conversion rounds nothing here.
LeadingDigits exactLeadingDigits(float magnitude) {
  LeadingDigits out{};
  char buf[200];
  std::snprintf(buf, sizeof buf, "%.111e", static_cast<double>(magnitude));
  int count = 0;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && count < 8) out.digits[count++] = *p;
  for (; count < 8; ++count) out.digits[count] = '0';
  out.firstPower = std::atoi(p + 1);
  return out;
}

// The two digits of each number below 100, for writing digits two at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of n written at out, two at a time from the right (half the divisions, each of
// which waits on the one before); the end of what was written. One or two digits, as most
// counts of files have, go at once.
char* putDigits(char* out, std::uint64_t n) {
  if (n < 10) {
    *out = static_cast<char>('0' + n);
    return out + 1;
  }
  if (n < 100) {
    std::memcpy(out, kPairs + 2 * n, 2);
    return out + 2;
  }
  char* const end = out + decimalDigits(n);
  char* p = end;
  for (; n >= 100; n /= 100) std::memcpy(p -= 2, kPairs + 2 * (n % 100), 2);
  if (n >= 10)
    std::memcpy(p - 2, kPairs + 2 * n, 2);
  else
    p[-1] = static_cast<char>('0' + n);
  return end;
}

// The same, with whole values (nearly every count and size) skipping the slow conversion.
LeadingDigits leadingDigits(float magnitude) {
  if (!(magnitude < 18446744073709551616.0f && magnitude == std::floor(magnitude)))
    return exactLeadingDigits(magnitude);
  LeadingDigits out{};
  char all[20];
  const auto count = putDigits(all, static_cast<std::uint64_t>(magnitude)) - all;
  for (int i = 0; i < 8; ++i) out.digits[i] = i < count ? all[i] : '0';
  out.firstPower = static_cast<int>(count) - 1;
  return out;
}

void appendDigits(Text& out, std::uint64_t n) {
  char buf[20];
  out.append(buf, static_cast<size_t>(putDigits(buf, n) - buf));
}

// The number text of any single from its leading digits, however they are found.
Text formatNumber(float value, LeadingDigits (*digitsOf)(float)) {
  Text out(1, std::signbit(value) && value != 0.0f ? '-' : ' ');
  if (value == 0.0f) return out + '0';
  if (std::isnan(value)) return out + "NaN";
  if (std::isinf(value)) return out + "Inf";
  LeadingDigits lead = digitsOf(std::fabs(value));

  // Cut after the seventh digit; the eighth alone decides whether the seventh goes up.
  std::uint32_t d = 0;
  for (int i = 0; i < 7; ++i) d = d * 10 + static_cast<std::uint32_t>(lead.digits[i] - '0');
  int power = lead.firstPower;
  if (lead.digits[7] >= '5' && ++d == 10000000) {
    d = 1000000;
    ++power;
  }
  int e = power - 6;  // value = d * 10^e
  while (d % 10 == 0) {
    d /= 10;
    ++e;
  }
  Text digits;
  appendDigits(digits, d);
  int k = static_cast<int>(digits.size());

  if (e < -7 || e > 7 || e + k > 7) {
    out += digits[0];
    if (k > 1) out += '.' + digits.substr(1);
    int exponent = e + k - 1;
    out += exponent < 0 ? "E-" : "E+";
    int mag = exponent < 0 ? -exponent : exponent;
    if (mag < 10) out += '0';
    appendDigits(out, static_cast<std::uint64_t>(mag));
    return out;
  }
  int p = e + k;  // digits before the decimal point
  if (p > 0 && e >= 0) return out + digits + Text(static_cast<size_t>(e), '0');
  if (p > 0)
    return out + digits.substr(0, static_cast<size_t>(p)) + '.' +
           digits.substr(static_cast<size_t>(p));
  return out + '.' + Text(static_cast<size_t>(-p), '0') + digits;
}

// A whole number of eight digits or more, below 2^63, as its number text has it: seven
// significant digits at most (the eighth alone rounds the seventh up), without trailing
// zeros, and the power of ten of the first (which gets an exponent of two digits).
std::uint32_t largeWholeDigits(std::uint64_t n, int& power) {
  power = decimalDigits(n) - 1;
  // The first eight digits; most such counts have eight, and need no division.
  const std::uint64_t eight = power == 7 ? n : n / kPowersOfTen[power - 7];
  std::uint32_t d = static_cast<std::uint32_t>(eight / 10);
  if (eight % 10 >= 5 && ++d == 10000000) d = 1000000, ++power;
  while (d % 10 == 0) d /= 10;
  return d;
}

// The eight decimal digits of n (below 10^8), zero-padded, as the bytes of a word in the order
// they are written (on a machine that keeps a word's low byte first): the halves, then the
// pairs, then the digits split in the word's lanes all at once, with no chain of divisions.
std::uint64_t eightDigits(std::uint32_t n) {
  std::uint64_t v = n / 10000 | static_cast<std::uint64_t>(n % 10000) << 32;
  std::uint64_t high = (v * 10486) >> 20 & 0x0000007F0000007Full;  // each lane's hundreds
  v = high | (v - high * 100) << 16;
  high = (v * 103) >> 10 & 0x000F000F000F000Full;  // each lane's tens
  v = high | (v - high * 10) << 8;
  return v | 0x3030303030303030ull;
}

// Its number item: d.ddddddE+pp. The digits after the point go in as one word, whose zeros past
// them the exponent covers or the room after the item takes.
char* putLargeWhole(char* out, std::uint64_t n) {
  int power;
  const std::uint32_t d = largeWholeDigits(n, power);
  if constexpr (std::endian::native != std::endian::little) {
    char digits[7];
    const auto count = putDigits(digits, d) - digits;
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      std::memcpy(out, digits + 1, static_cast<size_t>(count - 1));
      out += count - 1;
    }
  } else {
    const int count = decimalDigits(d);
    const std::uint64_t digits = eightDigits(d) >> (8 * (8 - count));  // the first one lowest
    *out++ = static_cast<char>(digits);
    if (count > 1) {
      *out = '.';
      const std::uint64_t rest = digits >> 8;
      std::memcpy(out + 1, &rest, 8);
      out += count;
    }
  }
  std::memcpy(out, "E+", 2);
  std::memcpy(out + 2, kPairs + 2 * power, 2);  // the power has two digits: 07 to 19
  return out + 4;
}

// The other kind of whole number whose item is written straight in.
bool largeWhole(float value) {
  return value >= 10000000.0f && value < 9223372036854775808.0f &&
         static_cast<float>(static_cast<std::uint64_t>(value)) == value;
}

// Any other number item, by its number text.
[[gnu::noinline]] char* putOtherItem(char* out, float value) {
  const Text text = workItemText(value);
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

Text numberText(float value) {
  float magnitude = std::fabs(value);
  if (magnitude < 10000000.0f && magnitude == std::floor(magnitude) && value != 0.0f) {
    // A whole number of at most seven digits is its digits: the common case of every count.
    char buf[9];
    buf[0] = value < 0 ? '-' : ' ';
    const char* end = putDigits(buf + 1, static_cast<std::uint32_t>(magnitude));
    return Text(buf, static_cast<size_t>(end - buf));
  }
  return formatNumber(value, leadingDigits);
}

Text numberTextPlain(float value) { return formatNumber(value, exactLeadingDigits); }

Text numberText(std::int64_t value) {
  Text out(1, value < 0 ? '-' : ' ');
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  appendDigits(out, magnitude);
  return out;
}

char* putWorkItemText(char* out, float value) {
  if (smallWhole(value)) return putDigits(out, static_cast<std::uint32_t>(value));
  if (largeWhole(value)) return putLargeWhole(out, static_cast<std::uint64_t>(value));
  return putOtherItem(out, value);
}

Text workItemText(float value) {
  Text text = numberText(value);
  return text[0] == ' ' ? text.substr(1) : text;
}

std::int64_t wholeNumber(float value) {
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(value)));
}

namespace {

// The length of a work-file item, without writing it.
size_t workItemLength(float value) {
  if (smallWhole(value))
    return static_cast<size_t>(decimalDigits(static_cast<std::uint32_t>(value)));
  if (largeWhole(value)) {
    int power;
    const int count = decimalDigits(largeWholeDigits(static_cast<std::uint64_t>(value), power));
    return static_cast<size_t>(count > 1 ? count + 1 : 1) + 4;  // d.dddddd and E+pp
  }
  return workItemText(value).size();
}

}  // namespace

size_t detail::printedLengthOfAny(float value) {
  // Every single from ten million to a hundred million is whole (their spacing is 1 or more):
  // d.ddddddE+07 with blanks either side, unless its seventh digit rounds to 0.
  if (value >= 10000000.0f && value < 100000000.0f) {
    const auto n = static_cast<std::uint32_t>(value);
    if ((n + 5) / 10 % 10 != 0) return 14;
  }
  // A positive value: its work-file item, which is its number text without the sign
  // position, and the sign position and blank around it.
  if (value > 0) return workItemLength(value) + 2;
  return numberText(value).size() + 1;
}

void printedLengths(const float* values, int n, std::uint8_t* lengths) {
  int i = 0;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps(), large = _mm_set1_ps(10000000.0f),
               top = _mm_set1_ps(100000000.0f);
  const __m128 tens[] = {_mm_set1_ps(10.0f),    _mm_set1_ps(100.0f),    _mm_set1_ps(1000.0f),
                         _mm_set1_ps(10000.0f), _mm_set1_ps(100000.0f), _mm_set1_ps(1000000.0f)};
  for (; i + 4 <= n; i += 4) {
    const __m128 v = _mm_loadu_ps(values + i);
    // Four whole numbers from 0 to a hundred million, or else each on its own.
    const __m128 sizes = _mm_and_ps(_mm_cmpeq_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(v)), v),
                                    _mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmple_ps(v, top)));
    if (_mm_movemask_ps(sizes) != 15) {
      for (int k = 0; k < 4; ++k)
        lengths[i + k] = static_cast<std::uint8_t>(printedLength(values[i + k]));
      continue;
    }
    // Three and one for each power of ten reached: the digits with a blank either side.
    __m128i length = _mm_set1_epi32(3);
    for (const __m128& ten : tens)
      length = _mm_sub_epi32(length, _mm_castps_si128(_mm_cmpge_ps(v, ten)));
    const __m128i isLarge = _mm_castps_si128(_mm_cmpge_ps(v, large));
    length =
        _mm_or_si128(_mm_andnot_si128(isLarge, length), _mm_and_si128(isLarge, _mm_set1_epi32(14)));
    alignas(16) std::int32_t out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), length);
    for (int k = 0; k < 4; ++k) lengths[i + k] = static_cast<std::uint8_t>(out[k]);
    // The rare ones: (n + 5) mod 100 below 10, worked out in doubles, which hold these exactly.
    const __m128d five = _mm_set1_pd(5.0), hundred = _mm_set1_pd(100.0), ten = _mm_set1_pd(10.0);
    const __m128d lo = _mm_add_pd(_mm_cvtps_pd(v), five);
    const __m128d hi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), five);
    auto below10 = [&](__m128d a) {
      const __m128d q = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_div_pd(a, hundred)));
      return _mm_cmplt_pd(_mm_sub_pd(a, _mm_mul_pd(q, hundred)), ten);
    };
    const int rare = (_mm_movemask_pd(below10(lo)) | _mm_movemask_pd(below10(hi)) << 2) &
                     _mm_movemask_ps(_mm_castsi128_ps(isLarge));
    for (int lanes = rare; lanes; lanes &= lanes - 1) {
      const int k = __builtin_ctz(static_cast<unsigned>(lanes));
      lengths[i + k] = static_cast<std::uint8_t>(printedLength(values[i + k]));
    }
  }
#endif
  for (; i < n; ++i) lengths[i] = static_cast<std::uint8_t>(printedLength(values[i]));
}

}  // namespace quill
