// The JSON export (--json): its texts and numbers, and a whole run's document against the work
// files and the bulletins' summary lines.

#include "bulletin/json_export.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "console/cp437_glyphs.h"
#include "tests/test_support.h"

namespace quill::test {
namespace {

TEST(JsonExportTest, TextsAndNumbers) {
  const struct {
    Text text;
    std::string json;
  } texts[] = {
      {"JANE ROE", "\"JANE ROE\""},
      {"A\"B\\C", "\"A\\\"B\\\\C\""},
      {"REN\x82", "\"REN\u00e9\""},            // code page 437's e acute
      {"\x01\r\n", "\"\u263a\u266a\u25d9\""},  // control bytes are their glyphs
      {"", "\"\""},
  };
  for (const auto& c : texts) EXPECT_EQ(jsonText(c.text), c.json) << c.json;
  const struct {
    float value;
    const char* json;
  } numbers[] = {{3, "3"},        {0, "0"},           {-5, "-5"},      {0.5f, "0.5"},
                 {-0.5f, "-0.5"}, {405120, "405120"}, {1e7f, "1E+07"}, {16777216, "1.677722E+07"}};
  for (const auto& c : numbers) EXPECT_EQ(jsonNumber(c.value), c.json) << c.json;
}

// The callers of a work file, with their numbers, as "NAME|files|bytes" in UTF-8.
std::vector<std::string> workCallers(const std::string& work) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < work.size(); at = work.find("\r\n", at) + 2) {
    const size_t quote = work.find('"', at + 1);
    std::string name;
    for (size_t i = at + 1; i < quote; ++i) name += cp437Utf8(static_cast<unsigned char>(work[i]));
    std::string numbers = work.substr(quote + 2, work.find("\r\n", at) - quote - 2);
    numbers[numbers.find(',')] = '|';
    lines.push_back(name + "|" + numbers);
  }
  return lines;
}

// The numbers of a bulletin section's summary line ("   15 Files, 150 Bytes uploaded by 5
// users"), as "files|bytes|users".
std::string summaryNumbers(const std::string& bulletin, size_t from) {
  const size_t files = bulletin.find(" Files,", from);
  const size_t start = bulletin.rfind('\n', files) + 1;
  std::string line = bulletin.substr(start, bulletin.find('\r', files) - start);
  std::string out;
  for (std::string word : {std::string("Files,"), std::string("Bytes"), std::string("users")})
    line.replace(line.find(word), word.size(), "|");
  for (char c : line)
    if (c != ' ' && !(c >= 'a' && c <= 'z')) out += c;
  return out.substr(0, out.size() - 1);
}

TEST(JsonExportTest, AWholeRunsDocument) {
  if (std::system("command -v python3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is not installed: the document's parser is missing";
  std::string up, down;
  const char* names[] = {"SYSOP", "REN\x82 \x01", "AL", "BO", "CY"};
  for (int i = 0; i < 5; ++i)
    for (int n = 0; n <= 4 - i; ++n) {
      up += logRecord("U.ZIP", std::to_string(10 + n), names[i],
                      "03-0" + std::to_string(1 + n) + "-1992");
      down += logRecord("D.ZIP", "7", names[i], "04-01-1992");
    }
  up += logRecord("ODD.ZIP", "1", "AL", "03-1x-1992");  // in range by its key, no calendar day
  ScratchDir board, outside;
  writeBoard(board.path, up, down, defFile("3"));
  const int status = waitBinary(startBinary(board.path, {"-q", "-x", "bo", "--json=RESULTS.JSON"},
                                            "/dev/null", outside.file("err")));
  ASSERT_EQ(status, 0) << readFile(outside.file("err"));
  ASSERT_EQ(std::system(("python3 '" QUILL_SOURCE_DIR "/tests/json_dump.py' '" +
                         board.file("RESULTS.JSON") + "' > '" + outside.file("dump") + "'")
                            .c_str()),
            0)
      << "the document does not parse";
  std::vector<std::string> dump;
  const std::string text = readFile(outside.file("dump"));
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    dump.push_back(text.substr(at, end - at));
  ASSERT_GT(dump.size(), 3u);
  EXPECT_EQ(dump[0], "TEST BBS|01-01-1992|12-31-1992|Files");
  const std::string plain = readFile(board.file("BULLET1"));
  size_t at = 1;
  for (const char* pass : {"uploads", "downloads"}) {
    const std::string work =
        readFile(board.file(pass == std::string("uploads") ? "UPLOAD.WRK" : "DOWNLOAD.WRK"));
    const std::vector<std::string> expected = workCallers(work);
    const std::string head = dump[at];
    const std::string numbers =
        summaryNumbers(plain, pass == std::string("uploads") ? 0 : plain.find("DOWNLOADERS"));
    EXPECT_EQ(
        head.substr(0, head.find("|days")).substr(head.find('|') + 1).substr(0, numbers.size()),
        numbers)
        << head;
    const std::string files = numbers.substr(0, numbers.find('|'));
    EXPECT_NE(head.find("|days " + files + "|ordered True"), std::string::npos) << head;
    ++at;
    for (const std::string& caller : expected) {
      ASSERT_LT(at, dump.size());
      EXPECT_EQ(dump[at].substr(0, dump[at].rfind('|')), caller) << pass;
      ++at;
    }
  }
  EXPECT_EQ(at, dump.size());
  // The days themselves: the uploads of 03-01 to 03-05 (five callers on the first day, one on
  // the fifth), the downloads all on 04-01.
  EXPECT_NE(text.find("|1992-03-01:5 1992-03-02:4 1992-03-03:3 1992-03-04:2 1992-03-05:1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("|1992-04-01:15\n"), std::string::npos) << text;
  // What the bulletins did with each caller: SYSOP's rank is his, unshown; BO is excluded.
  const std::string listings = text;
  EXPECT_NE(listings.find("SYSOP|5|"), std::string::npos);
  EXPECT_NE(listings.find("|sysop rule\n"), std::string::npos);
  EXPECT_NE(listings.find("BO|2|"), std::string::npos);
  EXPECT_NE(listings.find("|excluded\n"), std::string::npos);
  EXPECT_NE(listings.find("|below the top\n"), std::string::npos);
  EXPECT_NE(listings.find("REN\u00e9 \u263a|4|"), std::string::npos);
}

}  // namespace
}  // namespace quill::test
