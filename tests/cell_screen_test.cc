#include "console/cell_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/test_support.h"
#include "textio/run_error.h"

namespace quill {
namespace {

using test::cellsText;
using test::rowText;

void item(CellScreen& s, const std::string& text) { writeCellItem(s, text.data(), text.size()); }

// The fast path of an item that fits writes the cells and leaves the cursor exactly as writing
// cell by cell does, from every column of every row, the bottom row and the pending wrap
// after column 80 included.
TEST(CellScreenTest, ItemFastPathAgreesWithCellByCell) {
  std::mt19937 random(1992);
  for (int round = 0; round < 20000; ++round) {
    CellScreen fast, plain;
    clearCells(fast);
    const int row = 1 + static_cast<int>(random() % kScreenRows);
    const int column = 1 + static_cast<int>(random() % (kScreenColumns + 1));
    fast.row = row;
    fast.column = column;  // column 81: the pending wrap after a full row
    setCellColour(fast, static_cast<int>(random() % 32), static_cast<int>(random() % 16));
    plain = fast;
    const size_t lengths[] = {0, 1, 79, 80, 81, 160, 161};
    const size_t length =
        random() % 2 ? lengths[random() % 7] : static_cast<size_t>(random() % 200);
    std::string text(length, ' ');
    for (char& c : text) c = static_cast<char>(random() % 256);
    writeCellItem(fast, text.data(), text.size());
    writeCellItemPlain(plain, text.data(), text.size());
    ASSERT_EQ(fast.cells, plain.cells)
        << "row " << row << " column " << column << " length " << length;
    ASSERT_EQ(fast.row, plain.row) << row << " " << column << " " << length;
    ASSERT_EQ(fast.column, plain.column) << row << " " << column << " " << length;
  }
}

TEST(CellScreenTest, PendingWrapAfterColumn80) {
  CellScreen s;
  clearCells(s);
  item(s, std::string(80, 'a'));
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.column, 81);
  endCellLine(s);  // moves down one line only, not two
  EXPECT_EQ(s.row, 2);
  EXPECT_EQ(s.column, 1);
  item(s, std::string(81, 'b'));  // longer than a row: wraps at column 80
  EXPECT_EQ(rowText(s, 2), std::string(80, 'b'));
  EXPECT_EQ(cellsText(s, 3, 1, 2), "b ");
}

TEST(CellScreenTest, FitRule) {
  struct Case {
    int column;
    size_t length;
    int row, startColumn;  // where the item's first character lands
  };
  const Case cases[] = {
      {75, 6, 5, 75},
      {75, 7, 6, 1},
      {71, 10, 5, 71},
      {72, 10, 6, 1},
      {78, 4, 6, 1},  // a printed 12 is four characters: room 3 sends it to the
                      // next row
      {1, 90, 5, 1},  // from column 1 nothing moves, even when too long
  };
  for (const Case& c : cases) {
    CellScreen s;
    clearCells(s);
    placeCellCursor(s, 5, c.column);
    item(s, std::string(c.length, 'x'));
    EXPECT_EQ(s.at(c.row, c.startColumn).character, 'x') << c.column << " " << c.length;
    if (c.row == 6) {
      EXPECT_EQ(s.at(5, c.column).character, ' ');  // nothing was left on the first row
    }
  }
}

// Thirty lines from the top: the last 23 stand on rows 1 to 23, row 24 is blank, row 25 untouched.
TEST(CellScreenTest, ScrollKeepsRow25) {
  CellScreen s;
  clearCells(s);
  placeCellCursor(s, 25, 1);
  item(s, "bottom");
  placeCellCursor(s, 1, 1);
  setCellColour(s, 12, 0);
  for (int i = 1; i <= 30; ++i) {
    item(s, "line " + std::to_string(i));
    endCellLine(s);
  }
  EXPECT_EQ(cellsText(s, 1, 1, 7), "line 8 ");
  EXPECT_EQ(cellsText(s, 23, 1, 7), "line 30");
  EXPECT_EQ(rowText(s, 24), std::string(80, ' '));
  EXPECT_EQ(s.at(24, 1).attribute, 12);  // the new row takes the current attribute
  EXPECT_EQ(cellsText(s, 25, 1, 6), "bottom");
  EXPECT_EQ(s.row, 24);
  EXPECT_EQ(s.column, 1);
  endCellLine(s);  // from row 24 another line end scrolls again
  EXPECT_EQ(cellsText(s, 22, 1, 7), "line 30");
}

TEST(CellScreenTest, ColoursAndClear) {
  CellScreen s;
  setCellColour(s, 11, 0);
  clearCells(s);
  EXPECT_EQ(s.at(25, 80).attribute, 11);
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.column, 1);
  writeCell(s, 'A');
  EXPECT_EQ(s.at(1, 1), (Cell{'A', 11}));
  setCellColour(s, 20, 9);  // blinking red on background 9 mod 8
  EXPECT_EQ(s.attribute, 128 + 16 + 4);
  EXPECT_EQ(s.at(1, 1).attribute, 11);  // setting a colour changes no cell
}

TEST(CellScreenTest, IllegalCalls) {
  CellScreen s;
  EXPECT_THROW(placeCellCursor(s, 26, 1), RunError);
  EXPECT_THROW(placeCellCursor(s, 0, 1), RunError);
  EXPECT_THROW(placeCellCursor(s, 1, 81), RunError);
  EXPECT_THROW(setCellColour(s, 32, 0), RunError);
  EXPECT_THROW(setCellColour(s, 7, 16), RunError);
  EXPECT_NO_THROW(placeCellCursor(s, 25, 80));
}

}  // namespace
}  // namespace quill
