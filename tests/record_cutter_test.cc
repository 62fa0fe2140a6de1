// The record cutter against its twin, the field reader: on generated and mutated logs, both
// give the same values, the same error and the same position.

#include "textio/record_cutter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/record_trace.h"
#include "tests/test_support.h"
#include "textio/field_reader.h"

namespace quill {
namespace {

struct Generator {
  std::mt19937 random;
  bool chance(int percent) { return static_cast<int>(random() % 100) < percent; }
  std::string text() {
    static const char kBytes[] = "ABC xyz.,\r\n\xe9-1";
    std::string t(random() % (chance(10) ? 40 : 14), ' ');  // some records pass 64 bytes
    for (char& ch : t) ch = kBytes[random() % (sizeof kBytes - 1)];
    if (chance(3)) t.insert(random() % (t.size() + 1), 1, "\"\0\x1a"[random() % 3]);
    return t;
  }
  std::string size() {
    if (chance(8)) {
      static const char* kOdd[] = {" 12", "12 ",  "-5",       "1E3",       "&H10",
                                   "",    "0012", "2.5",      "12%",       "7\n",
                                   "1:5", "4?",   "16777217", "999999999", "9/"};
      return kOdd[random() % 15];
    }
    std::string s = std::to_string(random() % (chance(20) ? 100000000u : 100000u));
    return s;
  }
  std::string separator() { return chance(4) ? (chance(50) ? " ," : ", ") : ","; }
  std::string record() {
    if (chance(3)) {  // a byte out of place right beside a quote or a separator
      static const char* kNearMisses[] = {
          "\"A\",1,\"B\",x\"C\",\"D\"\r\n",  "\"A\",1,\"B\",\"C\",x\"D\"\r\n",
          "\"A\",1,x\"B\",\"C\",\"D\"\r\n",  "\"A\",,\"B\",\"C\",\"D\"\r\n",
          "x\"A\",1,\"B\",\"C\",\"D\"\r\n",  "\"A\"x,1,\"B\",\"C\",\"D\"\r\n",
          "\"A\",1x,\"B\",\"C\",\"D\"\r\n",  "\"A\",1,\"B\"\",\"C\",\"D\"\r\n",
          "\"A\",1,\"B\",\"C\",\"D\"x\r\n",  "\"A\",1,\"B\",\"C\",12x\r\n",
          "\"A\",1,\"B\",\"C\",\"D\"\r\r\n", "\"A\",1,\"B\",\"C\",\"\"\r\n"};
      return kNearMisses[random() % 12];
    }
    std::string r = "\"" + text() + "\"" + separator() + size() + separator() + "\"" + text() +
                    "\"" + separator() + "\"" + text() + "\"" + separator();
    r += chance(20) ? std::to_string(random() % (chance(20) ? 1000000000000ull : 30000))
                    : "\"" + text() + "\"";
    const char* kEnds[] = {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r", " \r\n", ""};
    return r + (chance(10) ? kEnds[random() % 9] : "\r\n");
  }
};

TEST(RecordCutterTest, SameValuesErrorsAndPositionsAsTheFieldReader) {
  Generator g{std::mt19937(20261221)};
  for (int round = 0; round < 300; ++round) {
    std::string log;
    const int records = round % 10 == 0 ? 3000 : 1 + static_cast<int>(g.random() % 40);
    for (int i = 0; i < records; ++i) log += g.record();
    if (round % 50 == 7) {  // the longest text, or one byte longer (error 5), near the start
      const size_t length = round % 100 == 7 ? 32768 : 32767;
      log += test::logRecord("F", "1", std::string(length, 'U'), "D") + g.record();
    }
    for (int n = 0; round % 7 == 3 && n < 12; ++n) {  // stray bytes anywhere, or one less
      static const char kStray[] = "\"\",\r\n 0123456789X\0\x1a";
      const size_t at = g.random() % log.size();
      if (g.chance(20))
        log.erase(at, 1);
      else
        log[at] = g.chance(30) ? static_cast<char>(g.random() % 256)
                               : kStray[g.random() % (sizeof kStray - 1)];
    }
    for (int n = 0; round % 7 == 5 && n < 8; ++n) {  // a separator that is something else
      size_t at = log.find(',', g.random() % log.size());
      if (at != std::string::npos) log[at] = "X ;\"\r05"[g.random() % 7];
    }
    if (round % 5 == 4) log = test::replaceAll(log, "\r\n", "\n");  // a Unix text file
    test::ScratchDir dir;
    test::writeFile(dir.file("LOG"), log);
    ASSERT_EQ(recordTrace(dir.file("LOG"), true), recordTrace(dir.file("LOG"), false))
        << "round " << round;
  }
}

// The cutter does take the common records: a board's log goes past the field reader.
TEST(RecordCutterTest, TakesTheCommonShape) {
  test::ScratchDir dir;
  test::writeFile(dir.file("LOG"),
                  test::logRecord("QMODEM.ZIP", "200000", "JANE ROE", "01-04-1992") +
                      "\"A\",0,\"B\",\"C\",2400\r\n\"A\",1,\"B\",\"C\",\"x\"");
  FileTable files;
  files.lineWait = {};
  openFile(files, dir.file("LOG"), 1, FileMode::Read);
  RecordView r;
  ASSERT_FALSE(atEnd(files, 1));  // the buffer holds the data, as in the scan
  ASSERT_TRUE(cutRecord(readBuffer(files, 1), r));
  EXPECT_EQ(
      Text(r.fileName) + "|" + Text(r.userName) + "|" + Text(r.dateText) + "|" + Text(r.fifthField),
      "QMODEM.ZIP|JANE ROE|01-04-1992|2400");
  EXPECT_EQ(r.fileSize, 200000.0f);
  ASSERT_TRUE(cutRecord(readBuffer(files, 1), r));
  EXPECT_EQ(r.fifthField, "2400");
  EXPECT_FALSE(cutRecord(readBuffer(files, 1), r));  // no line end: the reader's
  closeAllFiles(files);
}

// Sizes and digit fifth fields of every length the cutter takes, one to eight digits, are
// taken with their values, both where a record lies in a window of the buffer and near its
// end.
TEST(RecordCutterTest, TakesEveryLengthOfDigits) {
  test::ScratchDir dir;
  std::string log;
  for (int round = 0; round < 2; ++round)
    for (int digits = 1; digits <= 8; ++digits)
      log += "\"F\"," + std::string(digits, '7') + ",\"U\",\"01-02-1992\"," +
             std::string(digits, '3') + "\r\n";
  test::writeFile(dir.file("LOG"), log);
  FileTable files;
  files.lineWait = {};
  openFile(files, dir.file("LOG"), 1, FileMode::Read);
  ASSERT_FALSE(atEnd(files, 1));
  for (int round = 0; round < 2; ++round)
    for (int digits = 1; digits <= 8; ++digits) {
      RecordView r;
      ASSERT_TRUE(cutRecord(readBuffer(files, 1), r)) << round << " " << digits;
      EXPECT_EQ(r.fileSize, static_cast<float>(std::stoull(std::string(digits, '7'))));
      EXPECT_EQ(r.fifthField, std::string(digits, '3'));
    }
  closeAllFiles(files);
}

}  // namespace
}  // namespace quill
