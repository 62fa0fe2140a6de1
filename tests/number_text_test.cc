#include "textio/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace quill {
namespace {

struct NumberCase {
  float value;
  const char* text;
  const char* item;
};

// Number text and work-file item, value by value. The printed number is the text and a blank.
TEST(NumberTextTest, SingleForms) {
  const NumberCase cases[] = {
      {0.0f, " 0", "0"},
      {-0.0f, " 0", "0"},
      {1.0f, " 1", "1"},
      {-1.0f, "-1", "-1"},
      {0.5f, " .5", ".5"},
      {-0.25f, "-.25", "-.25"},
      {1234.5f, " 1234.5", "1234.5"},
      {1234567.0f, " 1234567", "1234567"},
      {1234568.5f, " 1234569", "1234569"},  // an eighth digit 5 rounds up, never to even
      {1.9999999f, " 2", "2"},              // the carry leaves the first digit
      {10000000.0f, " 1E+07", "1E+07"},
      {12345678.0f, " 1.234568E+07", "1.234568E+07"},
      {16777216.0f, " 1.677722E+07", "1.677722E+07"},
      {0.1f, " .1", ".1"},
      {0.0000001f, " .0000001", ".0000001"},
      {0.00000001f, " 1E-08", "1E-08"},
      {0.0000012f, " .0000012", ".0000012"},
      {0.1234567f, " .1234567", ".1234567"},
      {0.01234567f, " 1.234567E-02", "1.234567E-02"},
      {2.0f / 3.0f, " .6666667", ".6666667"},
      {-0.00001f, "-.00001", "-.00001"},
      {1e20f, " 1E+20", "1E+20"},
      {12000.0f, " 12000", "12000"},
      {12.34f, " 12.34", "12.34"},
      {0.001f, " .001", ".001"},
      {-1.5f, "-1.5", "-1.5"},
      {405120.0f, " 405120", "405120"},
      {9999999.0f, " 9999999", "9999999"},
      {9999999.5f, " 1E+07", "1E+07"},  // the carry raises the exponent
      {99999992.0f, " 9.999999E+07", "9.999999E+07"},
      {3.4028235e38f, " 3.402823E+38", "3.402823E+38"},
      {1.4e-45f, " 1.401298E-45", "1.401298E-45"},  // the smallest subnormal
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text) << c.value;
    EXPECT_EQ(printedNumber(c.value), std::string(c.text) + " ") << c.value;
    EXPECT_EQ(workItemText(c.value), c.item) << c.value;
  }
}

// Where the eighth digit is 4 and 9s follow, rounding to eight digits first would carry into
// the eighth and then round up; only the eighth digit of the exact expansion counts.
TEST(NumberTextTest, OnlyTheEighthDigitDecides) {
  struct BitsCase {
    std::uint32_t bits;
    const char* text;
  };
  const BitsCase cases[] = {
      {0x3f803d8e, " 1.001878"},  // exactly 1.0018784999847412109375
      {0x3f80101b, " 1.000491"},  // exactly 1.00049149990081787109375
  };
  for (const BitsCase& c : cases) {
    float v;
    std::memcpy(&v, &c.bits, sizeof v);
    EXPECT_EQ(numberText(v), c.text) << std::hex << c.bits;
  }
}

// The shortcuts for whole numbers against the exact decimal expansion alone: every whole
// number up to 200,000 and around the seven-digit and 2^24 edges, halves and tenths near
// them, every power of ten and its neighbours, and random bit patterns of every kind.
TEST(NumberTextTest, ShortcutsAgreeWithTheGeneralPath) {
  auto check = [](float v) {
    ASSERT_EQ(numberText(v), numberTextPlain(v)) << std::hexfloat << v;
    ASSERT_EQ(numberText(-v), numberTextPlain(-v)) << std::hexfloat << -v;
  };
  for (int n = 0; n <= 200000; ++n) check(static_cast<float>(n));
  for (float edge : {10000000.0f, 16777216.0f, 1e9f, 4294967296.0f, 1.8446744e19f})
    for (int k = -3000; k <= 3000; ++k) {
      float v = edge + static_cast<float>(k) * (edge / 1e7f);
      check(v);
      check(std::nextafter(v, 0.0f));
      check(std::nextafter(v, 1e38f));
    }
  for (int n = 9999000; n <= 10001000; ++n) check(static_cast<float>(n) + 0.5f);
  for (float p = 1e-38f; p < 1e38f; p *= 10) {
    check(p);
    check(std::nextafter(p, 0.0f));
    check(std::nextafter(p, 1e38f));
  }
  std::mt19937 random(2024);
  for (int round = 0; round < 200000; ++round) {
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    check(v);
  }
}

TEST(NumberTextTest, Integers) {
  EXPECT_EQ(numberText(std::int32_t{0}), " 0");
  EXPECT_EQ(numberText(std::int32_t{405120}), " 405120");
  EXPECT_EQ(numberText(std::int32_t{-5}), "-5");
  EXPECT_EQ(numberText(std::int32_t{2147483647}), " 2147483647");
  EXPECT_EQ(numberText(std::int32_t{-2147483647 - 1}), "-2147483648");
  EXPECT_EQ(numberText(std::int64_t{123456789012}), " 123456789012");
  EXPECT_EQ(printedNumber(std::int64_t{13}), " 13 ");
}

TEST(NumberTextTest, WholeNumberHalvesToEven) {
  EXPECT_EQ(wholeNumber(2.5f), 2);
  EXPECT_EQ(wholeNumber(3.5f), 4);
  EXPECT_EQ(wholeNumber(-2.5f), -2);
  EXPECT_EQ(wholeNumber(2.4f), 2);
  EXPECT_EQ(wholeNumber(-2.6f), -3);
}

// A printed number measured without building it; its text is the reference.
TEST(NumberTextTest, PrintedLengthAgreesWithThePrintedNumber) {
  std::mt19937 random(10);
  std::vector<float> values = {0,          -0.0f,      9999999,   10000000,   1e30f,
                               -1,         0.5f,       16777216,  99999992.f, 99999984.f,
                               19999996.f, 12000000.f, 10000005.f};
  for (int n = 0; n < 100000; ++n) values.push_back(static_cast<float>(n));
  for (int round = 0; round < 100000; ++round) {
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
    values.push_back(static_cast<float>(random() % 20000000));
    values.push_back(static_cast<float>(random() % 110000000));
  }
  for (float v : values) ASSERT_EQ(printedLength(v), printedNumber(v).size()) << v;
}

// The lengths of many numbers, worked out four at once where they are sizes such as the
// cutter reads, are their printed numbers' lengths: every whole number near each power of ten
// and each rounding edge of the exponent form, random ones of every length, now and then a
// number of another kind among them (fractions, negatives, beyond a hundred million), in runs
// of every length (the last few taken one by one).
TEST(NumberTextTest, ManyLengthsAreTheirPrintedNumbersLengths) {
  std::mt19937 random(11);
  std::vector<float> values;
  for (std::uint32_t power = 1; power <= 100000000; power *= 10)
    for (std::uint32_t n = power > 20 ? power - 20 : 0; n < power + 20 && n < 100000000; ++n)
      values.push_back(static_cast<float>(n));
  for (std::uint32_t n = 10000000; n < 100000000; n += 9999991)
    for (std::uint32_t d = 0; d < 200 && n - n % 100 + d < 100000000; ++d)
      values.push_back(static_cast<float>(n - n % 100 + d));
  const float others[] = {-0.0f, 0.5f, -1, -12345678, 100000008, 123456792.0f, 1e30f, 12.5f};
  for (int round = 0; round < 200000; ++round)
    values.push_back(random() % 64 == 0
                         ? others[random() % std::size(others)]
                         : static_cast<float>(random() % kPowersOfTen[1 + random() % 8]));
  for (size_t at = 0; at < values.size();) {
    const int n = std::min(static_cast<int>(random() % 23), static_cast<int>(values.size() - at));
    std::uint8_t lengths[23];
    printedLengths(values.data() + at, n, lengths);
    for (int k = 0; k < n; ++k)
      ASSERT_EQ(lengths[k], printedNumber(values[at + k]).size()) << values[at + k];
    at += static_cast<size_t>(n ? n : 1);
  }
}

}  // namespace
}  // namespace quill
