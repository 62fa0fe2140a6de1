/*
 * Pins down how texts are cut, joined, repeated and compared as byte strings, with positions
 * counted from 1 and illegal arguments raising error 5. errorNumberOf turns a raised RunError into
 * its number and gives 0 for none, so refused and accepted calls are checked alike. Texts holding
 * a zero byte are built with an explicit length, because a plain literal would end there.
 */
#include "textio/text_ops.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace quill {
namespace {

// Pieces shorter than asked for are what the text has there, never an error.
TEST(TextOpsTest, PiecesByPosition) {
  EXPECT_EQ(rightText("7-4-92", 4), "4-92");
  EXPECT_EQ(leftText("7-4-92", 2), "7-");
  // Position 4 is the second hyphen, so two characters from there are "-9".
  EXPECT_EQ(midText("7-4-92", 4, 2), "-9");
  EXPECT_EQ(leftText("", 0), "");
  EXPECT_EQ(rightText("abc", 0), "");
  EXPECT_EQ(midText("abc", 1, 0), "");
  EXPECT_EQ(leftText("abc", 10), "abc");
  EXPECT_EQ(rightText("abc", 10), "abc");
  EXPECT_EQ(midText("AB", 3, 1), "");
  EXPECT_EQ(midText("AB", 2, 5), "B");
  EXPECT_EQ(joinText("AB", Text("\0C", 2)), Text("AB\0C", 4));
  EXPECT_EQ(charText(240), "\xF0");
  EXPECT_EQ(repeatChar(3, 'x'), "xxx");
  EXPECT_EQ(repeatChar(0, 'x'), "");
}

TEST(TextOpsTest, IllegalFunctionCalls) {
  EXPECT_EQ(test::errorNumberOf([] { leftText("a", -1); }), 5);
  EXPECT_EQ(test::errorNumberOf([] { rightText("a", -1); }), 5);
  EXPECT_EQ(test::errorNumberOf([] { midText("AB", 0, 1); }), 5);
  EXPECT_EQ(test::errorNumberOf([] { midText("AB", 1, -1); }), 5);
  // The longest text is 32767 bytes: 20000 + 20000 is refused, 32767 + 0 passes and 32767 + 1 is
  // refused.
  EXPECT_EQ(test::errorNumberOf([] { joinText(Text(20000, 'a'), Text(20000, 'b')); }), 5);
  EXPECT_EQ(test::errorNumberOf([] { joinText(Text(32767, 'a'), ""); }), 0);
  EXPECT_EQ(test::errorNumberOf([] { joinText(Text(32767, 'a'), "b"); }), 5);
  EXPECT_EQ(test::errorNumberOf([] { charText(256); }), 5);
  EXPECT_EQ(test::errorNumberOf([] { charText(-1); }), 5);
  EXPECT_EQ(test::errorNumberOf([] { repeatChar(-1, 32); }), 5);
}

// Unsigned bytes, no case folding, a prefix sorts first.
TEST(TextOpsTest, CompareText) {
  struct Case {
    Text a, b;
    Order order;
  };
  // As a signed char \xFF would be -1 and sort below \x01. The pair with zero bytes differs only
  // in its third byte, so a comparison that stopped at the zero would call it equal.
  const Case cases[] = {
      {"", "", Order::Equal},
      {"", "A", Order::Less},
      {"a", "Z", Order::Greater},
      {"f", "F", Order::Greater},
      {"1992", "19920101", Order::Less},
      {"\xFF", "\x01", Order::Greater},
      {Text("a\0b", 3), Text("a\0c", 3), Order::Less},
      {"19920704", "19920704", Order::Equal},
  };
  for (const Case& c : cases) EXPECT_EQ(compareText(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace quill
