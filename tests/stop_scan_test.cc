#include "textio/stop_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace quill {
namespace {

const StopSet kSets[] = {kQuotedStops, kUnquotedStops, kNumberStops};

// Every stop byte at every offset near the end of the data, every start before it, and stop
// bytes in the slack past the end (which must never be found): the block scan agrees with
// the byte-by-byte scan.
TEST(StopScanTest, EveryStopAtEveryOffsetAgreesWithThePlainScan) {
  for (const StopSet& stops : kSets)
    for (size_t len = 0; len <= 48; ++len)
      for (int k = 0; k < stops.count; ++k)
        for (size_t at = 0; at < len + kStopScanSlack; ++at) {
          std::vector<unsigned char> buffer(len + kStopScanSlack, 'a');
          buffer[at] = stops.bytes[k];
          for (size_t slack = len; slack < buffer.size(); slack += 5) buffer[slack] = ',';
          for (size_t start = 0; start <= len; ++start)
            ASSERT_EQ(findStop(buffer.data(), start, len, stops),
                      findStopPlain(buffer.data(), start, len, stops))
                << "len " << len << " stop " << int(stops.bytes[k]) << " at " << at << " from "
                << start;
        }
}

// Random bytes, dense and sparse in stops, over buffers of a few blocks.
TEST(StopScanTest, RandomBuffersAgreeWithThePlainScan) {
  std::mt19937 random(1992);
  for (int round = 0; round < 20000; ++round) {
    const StopSet& stops = kSets[round % 3];
    size_t len = random() % 100;
    std::vector<unsigned char> buffer(len + kStopScanSlack);
    int density = 1 + static_cast<int>(random() % 40);
    for (auto& b : buffer)
      b = random() % density == 0 ? stops.bytes[random() % static_cast<unsigned>(stops.count)]
                                  : static_cast<unsigned char>(random());
    size_t start = len ? random() % (len + 1) : 0;
    ASSERT_EQ(findStop(buffer.data(), start, len, stops),
              findStopPlain(buffer.data(), start, len, stops))
        << round;
  }
}

}  // namespace
}  // namespace quill
