#include "tally/progress_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"
#include "textio/number_text.h"

namespace quill {
namespace {

// Showing records later, one by one or in batches of the scan's sizes, with catch-ups at any
// moment, leaves exactly the cells, colours and cursor of writing every record at once,
// residue of longer earlier values included. The records are views of a buffer that is
// written over whenever it "moves", as the read buffer does, right after keepProgressCopy.
TEST(ProgressDisplayTest, CatchingUpEqualsShowingEveryRecord) {
  std::mt19937 random(1992);
  // Whole sizes below ten million and others, of every length.
  const float sizes[] = {0,       5,         12,       999,      1234,     12345, 123456,
                         1234567, 9999999,   12345678, 16777216, 10000000, 2.5f,  12.5f,
                         1234.5f, 123456.5f, -7,       -12345,   1e30f};
  const char* dates[] = {
      "01-02-1992", "1-3-92",
      "",           "12-31-1999 and a long tail",
      "x",          "a date text far too long to fit in the columns left of the row"};
  std::array<char, 512> buffer;
  for (int round = 0; round < 600; ++round) {
    for (int column : {4, 43}) {
      Console direct, later;
      clearScreen(direct);
      clearScreen(later);
      ProgressDisplay display;
      display.column = column;
      startProgress(display, later);
      // Mostly usual records (the batch's fast way) in half the rounds; in a third of those,
      // only sizes such as the record cutter reads, shown as its batches are.
      const bool usual = round % 2 == 1, cutSizes = usual && round % 3 == 0;
      const int batchSize = cutSizes        ? 1 + static_cast<int>(random() % 40)
                            : round % 4 < 2 ? 1
                                            : 1 + static_cast<int>(random() % 16);
      float ordinal = static_cast<float>(random() % 3 ? 1 : 9999990);
      std::vector<RecordView> batch;
      float counted = ordinal - 1;
      auto showBatch = [&] {
        showProgressBatch(display, later, counted, static_cast<int>(batch.size()),
                          [&](int k) -> const RecordView& { return batch[k]; });
        counted += static_cast<float>(batch.size());
        batch.clear();
      };
      int count = 1 + static_cast<int>(random() % 60);
      size_t used = buffer.size();
      for (int i = 0; i < count; ++i, ordinal += 1) {
        const std::string texts[] = {std::string(random() % 16, 'F'),
                                     std::string(random() % 25, 'U'),
                                     dates[usual && random() % 8 ? 0 : random() % 6]};
        if (used + 150 > buffer.size() || random() % 4 == 0) {
          showBatch();
          keepProgressCopy(display);
          buffer.fill('#');
          used = 0;
        }
        std::string_view views[3];
        for (int k = 0; k < 3; ++k) {
          std::memcpy(buffer.data() + used, texts[k].data(), texts[k].size());
          views[k] = {buffer.data() + used, texts[k].size()};
          used += texts[k].size();
        }
        // Whole sizes of one to eight digits, as the cutter reads them, now and then one at an
        // edge of their printed forms, or one of the others.
        const float cutEdges[] = {0,        9999999,  10000000,    10000005,
                                  12000000, 19999996, 99999992.0f, 100000000.0f};
        const float size = cutSizes && random() % 16 == 0 ? cutEdges[random() % std::size(cutEdges)]
                           : cutSizes || (usual && random() % 4)
                               ? static_cast<float>(random() % kPowersOfTen[1 + random() % 8])
                               : sizes[random() % std::size(sizes)];
        const RecordView r{views[0], size, views[1], views[2], {}};
        showProgress(direct, column, ordinal, r);
        batch.push_back(r);
        if (static_cast<int>(batch.size()) == batchSize) showBatch();
        if (random() % 5 == 0) {
          showBatch();
          writeKeptDisplay(later);
        }
      }
      showBatch();
      if (random() % 2) {
        keepProgressCopy(display);
        buffer.fill('#');
      }
      endProgress(display, later);
      ASSERT_EQ(later.screen.cells, direct.screen.cells) << round;
      ASSERT_EQ(later.screen.row, direct.screen.row);
      ASSERT_EQ(later.screen.column, direct.screen.column);
      ASSERT_EQ(later.screen.attribute, direct.screen.attribute);
    }
  }
}

// A terminal without cursor control gets the first record's line at once, and the next one
// within 64 records of a tenth of a second having passed (the clock is read once every 64).
TEST(ProgressDisplayTest, ACursorlessTerminalGetsItsRecordLinesInTime) {
  test::ScratchDir dir;
  const int fd = open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  Console console;
  console.kind = ConsoleKind::Stream;
  console.streamGlyphs = true;
  console.outputFd = fd;
  ProgressDisplay display;
  startProgress(display, console);
  auto lines = [&] {
    const std::string out =
        test::readFile(dir.file("out")) + std::string(console.pending.data(), console.pendingSize);
    size_t n = 0;
    for (size_t at = 0; (at = out.find("RECORD:", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const RecordView record{"A.ZIP", 10, "ANN", "01-01-1992", {}};
  showNextProgress(display, console, 1, record);
  EXPECT_EQ(lines(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the next line is due
  for (int ordinal = 2; ordinal <= 65; ++ordinal)
    showNextProgress(display, console, static_cast<float>(ordinal), record);
  EXPECT_EQ(lines(), 2u);
  endProgress(display, console);
  close(fd);
}

}  // namespace
}  // namespace quill
