#include "textio/field_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/test_support.h"
#include "textio/number_text.h"
#include "textio/run_error.h"

namespace quill {
namespace {

using test::ScratchDir;

// Bytes in a file, a sequence of reads (T text, N number, E end test), and what each gives:
// a text in brackets, a number's text, true/false, or "error N" (which ends the sequence).
struct ReadCase {
  std::string bytes;
  std::string reads;
  std::vector<std::string> results;
};

std::string describe(FileTable& files, char op) {
  try {
    if (op == 'T') return "[" + readTextField(files, 1) + "]";
    if (op == 'N') return numberText(readNumberField(files, 1));
    return atEnd(files, 1) ? "true" : "false";
  } catch (const RunError& e) {
    return "error " + std::to_string(e.number);
  }
}

std::vector<std::string> runReads(const std::string& bytes, const std::string& reads) {
  ScratchDir dir;
  test::writeFile(dir.file("F"), bytes);
  FileTable files;
  files.lineWait = {};  // no writer appends to these files: a last line ends where it is
  openFile(files, dir.file("F"), 1, FileMode::Read);
  std::vector<std::string> out;
  for (char op : reads) {
    out.push_back(describe(files, op));
    if (out.back().rfind("error", 0) == 0) break;
  }
  closeAllFiles(files);
  return out;
}

TEST(FieldReaderTest, Table) {
  const ReadCase cases[] = {
      // A log whose last line ends with CR LF: the end test is true right after the record.
      {"\"A\",1,\"B\"\r\n", "TNTE", {"[A]", " 1", "[B]", "true"}},
      // One more empty line: an empty text, then the number meets the end of data.
      {"\"A\",1\r\n\r\n", "TNETN", {"[A]", " 1", "false", "[]", "error 62"}},
      // Blanks after the last line end: the text field skips them and meets the end.
      {"\"A\"\r\n  ", "TET", {"[A]", "false", "error 62"}},
      // No line end after the last field: the field ends at the end of data.
      {"A,B", "TTE", {"[A]", "[B]", "true"}},
      // Byte 26 ends the data for good.
      {"A\r\n\x1a"
       "B\r\n",
       "TET",
       {"[A]", "true", "error 62"}},
      {"A\x1a,B", "TE", {"[A]", "true"}},
      // Unquoted blanks are trimmed; quoted ones kept.
      {"  JANE ROE  \r\n\"  JANE ROE  \"\r\n", "TT", {"[JANE ROE]", "[  JANE ROE  ]"}},
      // A comma needs quotes.
      {"\"ROE, JANE\"\r\nROE, JANE\r\n", "TTT", {"[ROE, JANE]", "[ROE]", "[JANE]"}},
      // Numbers end at a blank, comma or CR.
      {"1,234\r\n", "NN", {" 1", " 234"}},
      {"12 34\r\n", "NN", {" 12", " 34"}},
      {"12 , 34", "NN", {" 12", " 34"}},
      {"12abc,abc,1.5E3,-7,&H1F", "NNNNN", {" 12", " 0", " 1500", "-7", " 31"}},
      // An empty line read as a text is the empty text and consumes the line end.
      {"\r\nX", "TT", {"[]", "[X]"}},
      // Quoted fields hold commas and line ends; bytes 0 are dropped; no closing quote is fine.
      {"\"a,b\r\nc\"\r\n", "TE", {"[a,b\r\nc]", "true"}},
      {std::string("\"a\0b\"", 5), "T", {"[ab]"}},
      {"\"abc", "TE", {"[abc]", "true"}},
      // After the closing quote: blanks, then a comma or CR LF, else the next field begins.
      {"\"a\"  ,b", "TT", {"[a]", "[b]"}},
      {"\"a\"x,b", "TTT", {"[a]", "[x]", "[b]"}},
      // Line feeds do not end an unquoted field; they and a CR right after one are dropped.
      {"ab\ncd\r\n", "T", {"[abcd]"}},
      {"ab\n\rcd,e", "TT", {"[abcd]", "[e]"}},
      // Leading tabs go, trailing tabs stay; a quote after a tab starts a quoted part.
      {"\tab\t  ,x", "TT", {"[ab\t]", "[x]"}},
      {"\t\"q r\" tail,x", "TT", {"[q r]", "[x]"}},
      {"\n\"q r\r\n", "T", {"[q r]"}},
      // After the quoted part the rest goes to the field's end, line feeds dropped as ever.
      {"\t\"q\"b\n\rc,d", "TT", {"[q]", "[d]"}},
      // Bytes 0 vanish from unquoted fields too.
      {std::string("a\0b\r\n", 5), "T", {"[ab]"}},
      // A number field keeps line feeds as ignorable and drops a CR right after one.
      {"1\n\r2,3", "NN", {" 12", " 3"}},
      // Reading an empty file: the end test is true, a read is error 62.
      {"", "ETN", {"true", "error 62"}},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(runReads(c.bytes, c.reads), c.results) << "input: " << c.bytes;
  }
}

// A field longer than 32,767 bytes is an illegal function call; one of exactly that many reads.
TEST(FieldReaderTest, LongFields) {
  std::string longest(32767, 'x');
  EXPECT_EQ(runReads(longest + ",y", "TT"), (std::vector<std::string>{"[" + longest + "]", "[y]"}));
  EXPECT_EQ(runReads(longest + "x,y", "T"), std::vector<std::string>{"error 5"});
  EXPECT_EQ(runReads("\"" + longest + "x\"", "T"), std::vector<std::string>{"error 5"});
  // Trailing blanks are not part of the field, however many there are.
  EXPECT_EQ(runReads("ab" + std::string(40000, ' ') + ",y", "TT"),
            (std::vector<std::string>{"[ab]", "[y]"}));
  // Blanks before the closing quote of a text after a tab are kept, and count.
  EXPECT_EQ(runReads("\t\"a" + std::string(32766, ' ') + "\",y", "TT"),
            (std::vector<std::string>{"[a" + std::string(32766, ' ') + "]", "[y]"}));
  EXPECT_EQ(runReads("\t\"a" + std::string(40000, ' ') + "\",y", "TT"),
            std::vector<std::string>{"error 5"});
}

// Fields of a read that failed keep their values; the position stays after what was consumed.
TEST(FieldReaderTest, FailedReadLeavesPosition) {
  ScratchDir dir;
  test::writeFile(dir.file("F"), "1E99,7");
  FileTable files;
  files.lineWait = {};  // no writer appends to these files: a last line ends where it is
  openFile(files, dir.file("F"), 1, FileMode::Read);
  EXPECT_THROW(readNumberField(files, 1), RunError);
  EXPECT_EQ(readNumberField(files, 1), 7.0f);
  // A text that passes 32,767 bytes fails with the 32,768th taken: the read after it starts
  // right behind that byte, a new field, whether the failed one was plain or quoted.
  for (const std::string open : {"", "\""}) {
    ScratchDir longDir;
    test::writeFile(longDir.file("F"), open + std::string(32768, 'x') + "ab,7");
    FileTable longFiles;
    longFiles.lineWait = {};
    openFile(longFiles, longDir.file("F"), 1, FileMode::Read);
    EXPECT_EQ(test::errorNumberOf([&] { readTextField(longFiles, 1); }), 5) << open;
    EXPECT_EQ(readTextField(longFiles, 1), "ab") << open;
  }
}

// Big reads cross the buffer boundary without losing or repeating a byte.
TEST(FieldReaderTest, ManyRecordsAcrossBuffers) {
  std::ostringstream log;
  for (int i = 0; i < 20000; ++i)
    log << "\"F" << i << ".ZIP\"," << i << ",\"U" << i % 7 << "\"\r\n";
  ScratchDir dir;
  test::writeFile(dir.file("F"), log.str());
  FileTable files;
  files.lineWait = {};  // no writer appends to these files: a last line ends where it is
  openFile(files, dir.file("F"), 1, FileMode::Read);
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(readTextField(files, 1), "F" + std::to_string(i) + ".ZIP");
    ASSERT_EQ(readNumberField(files, 1), static_cast<float>(i));
    ASSERT_EQ(readTextField(files, 1), "U" + std::to_string(i % 7));
  }
  EXPECT_TRUE(atEnd(files, 1));
}

}  // namespace
}  // namespace quill
