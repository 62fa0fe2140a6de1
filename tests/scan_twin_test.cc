#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/scan_trace.h"
#include "tests/test_support.h"

namespace quill {
namespace {

// Random logs of the usual records and their neighbours: dates in any order, in range and
// out, in the calendar's form or not; names with quotes, commas and of every length; sizes of
// every kind, some beyond a count's range; both line ends, a byte 26, a record cut short.
std::string randomLog(std::mt19937& random) {
  const char* names[] = {"JANE ROE", "JOHN DOE",  "A",   "", "A NAME LONGER THAN TWENTY CELLS",
                         "SYSOP",    "COMMA, IN", "x\ty"};
  const char* sizes[] = {"0",    "5",  "1234567", "12345678", "99999999", "123456789", "16777217",
                         "12.5", "-7", "1E3",     "3E38",     "  42 ",    ".5"};
  const char* oddDates[] = {"1-5-92",
                            "",
                            "13-01-1992",
                            "02-30-1993",
                            "01-01-1992 and more",
                            "07-04-92",
                            "a date text far too long to fit in the columns left"};
  std::string log;
  const int records = static_cast<int>(random() % 60);
  for (int i = 0; i < records; ++i) {
    std::string date;
    if (random() % 8 == 0) {
      date = oddDates[random() % std::size(oddDates)];
    } else {
      char d[16];
      std::snprintf(d, sizeof d, "%02u-%02u-%04u", 1 + static_cast<unsigned>(random() % 12),
                    1 + static_cast<unsigned>(random() % 31),
                    1988 + static_cast<unsigned>(random() % 9));
      date = d;
    }
    const std::string name = names[random() % std::size(names)];
    const bool quoted = random() % 8 != 0;
    log += "\"FILE" + std::to_string(i) + ".ZIP\"," + sizes[random() % std::size(sizes)] + "," +
           (quoted ? "\"" + name + "\"" : name) + ",\"" + date + "\",\"2400\"" +
           (random() % 4 ? "\r\n" : "\n");
  }
  switch (random() % 8) {
    case 0:
      log += "\"CUT\",12,\"SHORT";  // a record cut short: the reader's error
      break;
    case 1:
      log += "\x1a\"AFTER\",1,\"MARK\",\"01-01-1992\",\"x\"\r\n";
      break;
  }
  return log;
}

// The scan's batches and listed records against its plain twin, record by record: the same
// tally, day counts, report, error (and the record it names) and screen.
TEST(ScanTwinTest, TheListedRecordsAreThePlainTwinsRecords) {
  test::ScratchDir dir;
  const std::string path = dir.file("UPLOAD.WHO");
  std::mt19937 random(1990);
  const std::pair<Text, Text> ranges[] = {
      {"19900101", "19941231"}, {"19920704", "19920704"}, {"1992070", "19920704"}, {"", "\xff"}};
  int errors = 0, odd = 0;
  for (int round = 0; round < 1500; ++round) {
    // Some logs of many records, so that batches are full and the read buffer moves.
    std::string log = randomLog(random);
    if (round % 100 == 0)
      for (int i = 0; i < 40; ++i) log = randomLog(random) + log.substr(0, log.rfind('\n') + 1);
    test::writeFile(path, log);
    const auto& [start, end] = ranges[random() % std::size(ranges)];
    const std::string batches = scanTrace(path, false, start, end);
    ASSERT_EQ(batches, scanTrace(path, true, start, end)) << log;
    errors += batches.rfind("error ", 0) == 0;
    odd += batches.find(" odd 0 ") == std::string::npos;
  }
  // The logs reach the paths that matter: errors, odd dates.
  EXPECT_GT(errors, 100);
  EXPECT_GT(odd, 500);
}

// A board of many callers: past some thousands of them the scan asks for each batch's users
// ahead before it finds them. The same tally and screen as the twin, before and after.
TEST(ScanTwinTest, ManyCallersAreFoundAsByThePlainTwin) {
  test::ScratchDir dir;
  const std::string path = dir.file("UPLOAD.WHO");
  std::mt19937 random(20000);
  std::string log;
  for (int i = 0; i < 40000; ++i)
    log += "\"F" + std::to_string(i) + ".ZIP\"," + std::to_string(random() % 100000) +
           ",\"CALLER " + std::to_string(random() % 20000) + "\",\"0" +
           std::to_string(1 + random() % 9) + "-1" + std::to_string(random() % 10) + "-199" +
           std::to_string(random() % 6) + "\",\"9600\"\r\n";
  test::writeFile(path, log);
  const std::string batches = scanTrace(path, false, "19910101", "19941231");
  ASSERT_EQ(batches, scanTrace(path, true, "19910101", "19941231"));
  size_t callers = 0;
  for (size_t at = 0; (at = batches.find("\nCALLER ", at)) != std::string::npos; ++at) ++callers;
  EXPECT_GT(callers, 10000u);  // well past the callers the nearest caches hold
}

}  // namespace
}  // namespace quill
