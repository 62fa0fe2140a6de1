// The work file's lines against their twin, putRecord: the same bytes for any counts.

#include "bulletin/work_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "tests/test_support.h"
#include "textio/file_handles.h"
#include "textio/file_items.h"

namespace quill {
namespace {

TEST(WorkFileTest, LinesAgreeWithPutRecord) {
  UserTally t;
  std::mt19937 random(1993);
  // Small and odd counts, then whole ones of eight digits or more (the E form), the last with
  // its seventh digit rounded up into an eighth.
  const float kCounts[] = {0,
                           1,
                           9,
                           10,
                           9999999,
                           -1.5f,
                           0.5f,
                           2.5e-8f,
                           7.25f,
                           65536.5f,
                           1e30f,
                           -16777216.f,
                           10000000,
                           16777216,
                           123456792.f,
                           99999992.f,
                           4294967296.f,
                           1e10f,
                           1.2345675e12f,
                           9.999999e17f,
                           9.2233715e18f,
                           99999997952.f};
  auto add = [&](const Text& name, float files, float bytes) {
    t.names.push_back(name);
    t.fileCounts.push_back(files);
    t.byteCounts.push_back(bytes);
  };
  for (float a : kCounts)
    for (float b : kCounts) add("CALLER", a, b);
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    float any;
    std::memcpy(&any, &bits, sizeof any);
    if (!std::isfinite(any)) any = 1;
    const float whole = static_cast<float>(random() % 100000000) *
                        static_cast<float>(i % 4 ? 1 : (1ull << (random() % 40)));
    add(i % 2 ? "" : "NAME " + std::to_string(i), static_cast<float>(random() % 20000000),
        i % 3 ? whole : any);
  }
  for (int i = 0; i < 5; ++i) add(Text(i % 2 ? 32767 : 20000, 'L'), 3, 1e9f);  // longest names
  test::ScratchDir dir;
  FileTable files;
  openFile(files, dir.file("FAST"), kWorkHandle, FileMode::Write);
  writeWorkFileLines(files, t);
  closeFile(files, kWorkHandle);
  openFile(files, dir.file("PLAIN"), kWorkHandle, FileMode::Write);
  for (size_t slot = 0; slot < t.slotCount(); ++slot)
    putRecord(files, kWorkHandle, {Text(t.names[slot]), t.fileCounts[slot], t.byteCounts[slot]});
  closeAllFiles(files);  // both go in place
  const std::string fast = test::readFile(dir.file("FAST")),
                    plain = test::readFile(dir.file("PLAIN"));
  ASSERT_EQ(fast.substr(0, 10), "\"CALLER\",0");
  size_t at = 0;  // the first line that differs, if any
  while (at < fast.size() &&
         fast.compare(at, fast.find('\n', at) - at, plain, at, plain.find('\n', at) - at) == 0)
    at = fast.find('\n', at) + 1;
  EXPECT_EQ(fast.substr(at, 60), plain.substr(at, 60));
  EXPECT_EQ(fast.size(), plain.size());
}

// A pass whose callers all have the empty name has no name bytes at all.
TEST(WorkFileTest, OnlyEmptyNames) {
  UserTally t;
  for (float bytes : {5.0f, 7.0f}) {
    t.names.push_back("");
    t.fileCounts.push_back(1);
    t.byteCounts.push_back(bytes);
  }
  test::ScratchDir dir;
  FileTable files;
  openFile(files, dir.file("EMPTY"), kWorkHandle, FileMode::Write);
  writeWorkFileLines(files, t);
  closeAllFiles(files);
  EXPECT_EQ(test::readFile(dir.file("EMPTY")), "\"\",1,5\r\n\"\",1,7\r\n");
}

}  // namespace
}  // namespace quill
