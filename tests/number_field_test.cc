#include "textio/number_field.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quill
