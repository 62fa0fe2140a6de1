#include "textio/dos_name.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_support.h"
#include "textio/run_error.h"

namespace quill {
namespace {

// The absolute names lead into a scratch folder, where no RBBS folder of the machine's can
// answer them case-insensitively.
TEST(DosNameTest, SeparatorsAndDrives) {
  test::ScratchDir dir;
  test::CurrentDirectory here(dir.path);
  std::string dos = dir.path;
  for (char& c : dos)
    if (c == '/') c = '\\';
  EXPECT_EQ(hostPath("C:" + dos + "\\RBBS\\UPLOAD.WHO"), dir.path + "/RBBS/UPLOAD.WHO");
  EXPECT_EQ(hostPath("C:UPLOAD.WHO"), "UPLOAD.WHO");
  EXPECT_EQ(hostPath("d:" + dir.path + "/rbbs/x"), dir.path + "/rbbs/x");
  EXPECT_EQ(hostPath("LOGS\\UP.WHO"), "LOGS/UP.WHO");
  EXPECT_EQ(hostPath("..\\UP.WHO"), "../UP.WHO");
  EXPECT_EQ(hostPath("A\\\\B"), "A/B");
  EXPECT_EQ(hostPath("BULLET1"), "BULLET1");
}

// A component missing in its exact case is found ignoring case; new names stay as written.
TEST(DosNameTest, CaseInsensitiveMatch) {
  test::ScratchDir dir;
  test::CurrentDirectory here(dir.path);
  std::filesystem::create_directory("Logs");
  test::writeFile("Logs/upload.who", "");
  test::writeFile("Bullet1", "");
  EXPECT_EQ(hostPath("C:LOGS\\UPLOAD.WHO"), "Logs/upload.who");
  EXPECT_EQ(hostPath("bullet1"), "Bullet1");
  EXPECT_EQ(hostPath("LOGS\\NEW.TXT"), "Logs/NEW.TXT");
  EXPECT_EQ(hostPath("NEWDIR\\NEW.TXT"), "NEWDIR/NEW.TXT");
  test::writeFile("BULLET1", "");  // the exact case wins
  EXPECT_EQ(hostPath("BULLET1"), "BULLET1");
  // Several that differ only in case: the first in byte order, whatever the folder's order.
  for (const char* name : {"uP.WHO", "Up.who", "up.WHO"}) test::writeFile(name, "");
  EXPECT_EQ(hostPath("UP.WHO"), "Up.who");
}

TEST(DosNameTest, RefusedNames) {
  const struct {
    Text name;
    int error;
  } cases[] = {
      {"", 52},         {"A*", 64},    {"A?", 64},    {"A\"B", 64},  {"A+B", 64},
      {"A,B", 64},      {"A;B", 64},   {"A<B", 64},   {"A=B", 64},   {"A>B", 64},
      {"A[B", 64},      {"A]B", 64},   {"A|B", 64},   {"A\tB", 64},  {Text("A\0B", 3), 64},
      {"A\x7f", 64},    {"CONS:", 64}, {"SCRN:", 64}, {"LPT1:", 64}, {"COM1:", 64},
      {"C:\\A:B", 64},  {"C:", 64},    {"1:X", 64},   {"C:\\X", 0},  {"A B.TXT", 0},
      {"\xE9T\xE9", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(test::errorNumberOf([&] { hostPath(c.name); }), c.error) << c.name;
}

}  // namespace
}  // namespace quill
