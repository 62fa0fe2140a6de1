#include "tally/progress_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "textio/number_text.h"

namespace quill {
namespace {

// Showing records later, with catch-ups at any moment, leaves exactly the cells, colours and
// cursor of writing every record at once, residue of longer earlier values included.
TEST(ProgressDisplayTest, CatchingUpEqualsShowingEveryRecord) {
  std::mt19937 random(1992);
  const float sizes[] = {0, 5, 12345, 1234567, 12345678, 2.5f, -7, 1e30f, 999, 16777216};
  const char* dates[] = {
      "01-02-1992", "1-3-92",
      "",           "12-31-1999 and a long tail",
      "x",          "a date text far too long to fit in the columns left of the row"};
  for (int round = 0; round < 300; ++round) {
    for (int column : {4, 43}) {
      Console direct, later;
      clearScreen(direct);
      clearScreen(later);
      ProgressDisplay display;
      display.column = column;
      startProgress(display, later);
      float ordinal = static_cast<float>(random() % 3 ? 1 : 9999990);
      int count = 1 + static_cast<int>(random() % 30);
      TransferRecord r;  // one record, read into anew each time, as the scan does
      for (int i = 0; i < count; ++i, ordinal += 1) {
        r.fileName = std::string(random() % 16, 'F');
        r.userName = std::string(random() % 25, 'U');
        r.fileSize = sizes[random() % 10];
        r.dateText = dates[random() % 6];
        showProgress(direct, column, ordinal, r);
        showProgressLater(display, later, ordinal, r);
        r.fileName = r.userName = r.dateText = "left for the next read";
        if (random() % 5 == 0) writeKeptDisplay(later);
      }
      endProgress(display, later);
      ASSERT_EQ(later.screen.cells, direct.screen.cells) << round;
      ASSERT_EQ(later.screen.row, direct.screen.row);
      ASSERT_EQ(later.screen.column, direct.screen.column);
      ASSERT_EQ(later.screen.attribute, direct.screen.attribute);
    }
  }
}

// The display measures printed numbers without building them; their text is the reference.
TEST(ProgressDisplayTest, PrintedLengthAgreesWithThePrintedNumber) {
  std::mt19937 random(10);
  std::vector<float> values = {0, -0.0f, 9999999, 10000000, 1e30f, -1, 0.5f, 16777216};
  for (int n = 0; n < 100000; ++n) values.push_back(static_cast<float>(n));
  for (int round = 0; round < 100000; ++round) {
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
    values.push_back(static_cast<float>(random() % 20000000));
  }
  for (float v : values) ASSERT_EQ(printedLength(v), printedNumber(v).size()) << v;
}

}  // namespace
}  // namespace quill
