#include "textio/number_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/test_support.h"

namespace quill {
namespace {

TEST(NumberFieldTest, Values) {
  struct Case {
    const char* text;
    float value;
  };
  const Case cases[] = {
      {"1", 1},        {"12abc", 12},  {"abc", 0},        {"", 0},
      {"1.5E3", 1500}, {"-7", -7},     {"&H1F", 31},      {"&h1f", 31},
      {"&O17", 15},    {"&17", 15},    {"&18", 1},        {"&", 0},
      {"&HZZ", 0},     {"+.5", 0.5f},  {".", 0},          {"-", 0},
      {"1e", 1},       {"1E+", 1},     {"2D2", 200},      {"2d-1", 0.2f},
      {"1\t2", 12},    {"1\n2", 12},   {"3!", 3},         {"3#", 3},
      {"12%", 12},     {"1.5&", 1.5f}, {"0.1", 0.1f},     {"16777217", 16777216},
      {"1E-50", 0},    {"00012", 12},  {"&HFFFF", 65535}, {"405120", 405120},
  };
  for (const Case& c : cases) EXPECT_EQ(numberFromField(c.text), c.value) << c.text;
}

TEST(NumberFieldTest, Errors) {
  struct Case {
    const char* text;
    int error;
  };
  const Case cases[] = {
      {"1E39", 6},        {"1D400", 6},   {"&HFFFFFFFFFFFFFFFFF", 6},
      {"1.5%", 13},       {"40000%", 13}, {"-32769%", 13},
      {"3E9&", 13},       {"-32768%", 0}, {"32767%", 0},
      {"2147483647&", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(test::errorNumberOf([&] { numberFromField(c.text); }), c.error) << c.text;
}

// The shortcut for plain digits against the general reader: the same single, bit for bit, on
// random field texts of digits (up to and past the shortcut's 18), with signs, points,
// exponents, marks and letters mixed in, and the same error where there is one.
TEST(NumberFieldTest, ShortcutAgreesWithTheGeneralPath) {
  std::mt19937 random(405120);
  const char extras[] = "+-.eEdD&hHo%!#& \tx";
  auto outcome = [](float (*read)(const Text&), const Text& text) {
    try {
      float v = read(text);
      std::uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      return std::to_string(bits);
    } catch (const RunError& e) {
      return "error " + std::to_string(e.number);
    }
  };
  for (int round = 0; round < 100000; ++round) {
    Text text(1 + random() % 22, '0');
    bool digitsOnly = round % 2 == 0;
    for (char& c : text)
      c = digitsOnly || random() % 4 ? static_cast<char>('0' + random() % 10)
                                     : extras[random() % (sizeof extras - 1)];
    ASSERT_EQ(outcome(numberFromField, text), outcome(numberFromFieldPlain, text)) << text;
  }
}

}  // namespace
}  // namespace quill
