// A board folder shared with other local users: planted names, their symbolic links, a sticky
// folder, a group the run's user is not in, a lock the file system refuses, and inputs that
// never give anything. Runs as other users need root; without it those cases skip.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/test_support.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

const std::string kUp = logRecord("A.ZIP", "100", "ANN", "03-01-1992");
const std::string kDown = logRecord("C.ZIP", "200", "BOB", "04-01-1992");
constexpr uid_t kNobody = 65534;
constexpr uid_t kStranger = 12345;  // a user and group no run here is

ino_t inodeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct stat statOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

int run(const std::string& dir, const std::vector<std::string>& args, const std::string& err,
        bool asNobody = false) {
  return waitBinary(startBinary(dir, args, "/dev/null", err, asNobody));
}

// Files of the new files' name pattern put in the folder by someone else, fresh, for the next
// few thousand process numbers: the run still replaces every output through a new file of its
// own (a new inode), and leaves the planted files alone.
TEST(SharedFolderTest, PlantedNamesDoNotTurnTheReplacementOff) {
  ScratchDir dir, outside;
  writeBoard(dir.path, kUp, kDown);
  writeFile(dir.file("BULLET1"), "previous");
  const ino_t before = inodeOf(dir.file("BULLET1"));
  for (int pid = getpid(); pid < getpid() + 3000; ++pid)
    for (const char* name : {"BULLET1", "BULLET1C", "UPLOAD.WRK", "DOWNLOAD.WRK"})
      writeFile(dir.file(".quill-new." + std::to_string(pid) + "." + name), "planted");
  writeFile(dir.file(".quill-new.0123456789abcdef"), "planted");
  const size_t planted = listFiles(dir.path).size() - 4;
  EXPECT_EQ(run(dir.path, {"-q"}, outside.file("err")), 0) << readFile(outside.file("err"));
  EXPECT_NE(inodeOf(dir.file("BULLET1")), before) << "BULLET1 was written in place";
  EXPECT_NE(readFile(dir.file("BULLET1")).find("TEST BBS Top"), std::string::npos);
  EXPECT_EQ(listFiles(dir.path).size(), planted + 7);  // the logs, QUILL.DEF and four outputs
  EXPECT_EQ(readFile(dir.file(".quill-new.0123456789abcdef")), "planted");
}

// A symbolic link at an output name is followed only when it belongs to the run's user, to
// root, or to the owner of its folder. Any other, dangling or not, ends the run in 75 before any
// output is written, naming the link.
TEST(SharedFolderTest, AnotherUsersLinkIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "making a link of another user needs root";
  struct Case {
    uid_t linkOwner, folderOwner;
    bool dangling, followed;
  };
  const Case cases[] = {
      {kStranger, 0, false, false},        {kStranger, 0, true, false},
      {kStranger, kStranger, false, true}, {0, kStranger, false, true},
      {kStranger, kStranger, true, true},
  };
  for (const Case& c : cases) {
    const std::string what = "link of " + std::to_string(c.linkOwner) + " in a folder of " +
                             std::to_string(c.folderOwner) + (c.dangling ? ", dangling" : "");
    ScratchDir dir, elsewhere, outside;
    writeBoard(dir.path, kUp, kDown);
    if (!c.dangling) writeFile(elsewhere.file("VICTIM"), "the board user's own file");
    fs::create_symlink(elsewhere.file("VICTIM"), dir.file("BULLET1"));
    ASSERT_EQ(lchown(dir.file("BULLET1").c_str(), c.linkOwner, c.linkOwner), 0);
    ASSERT_EQ(chown(dir.path.c_str(), c.folderOwner, c.folderOwner), 0);
    const auto before = folderContents(dir.path);
    const int status = run(dir.path, {"-q"}, outside.file("err"));
    const std::string err = readFile(outside.file("err"));
    if (c.followed) {
      EXPECT_EQ(status, 0) << what << ": " << err;
      EXPECT_NE(readFile(elsewhere.file("VICTIM")).find("TEST BBS Top"), std::string::npos) << what;
      continue;
    }
    EXPECT_EQ(status, 75) << what;
    EXPECT_NE(err.find("the symbolic link BULLET1 belongs to another user (uid 12345)"),
              std::string::npos)
        << what << ": " << err;
    EXPECT_EQ(folderContents(dir.path), before) << what;
    EXPECT_EQ(listFiles(elsewhere.path),
              c.dangling ? std::vector<std::string>{} : std::vector<std::string>{"VICTIM"})
        << what;
    if (!c.dangling) {
      EXPECT_EQ(readFile(elsewhere.file("VICTIM")), "the board user's own file");
    }
  }
}

// What a replacement could not keep is written in place instead: outputs of another user in a
// sticky folder (the rename is forbidden there), and a bulletin whose group the run's user is not
// in. Both runs complete, and each file keeps its owner, group and mode.
TEST(SharedFolderTest, StickyFolderAndForeignGroupAreWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "runs as another user need root";
  {
    ScratchDir dir, outside;
    writeBoard(dir.path, kUp, kDown);
    for (const char* name : {"BULLET1", "BULLET1C", "UPLOAD.WRK", "DOWNLOAD.WRK"}) {
      writeFile(dir.file(name), "previous");
      ASSERT_EQ(chown(dir.file(name).c_str(), kStranger, kStranger), 0);
      ASSERT_EQ(chmod(dir.file(name).c_str(), 0666), 0);
    }
    ASSERT_EQ(chmod(dir.path.c_str(), 01777), 0);
    const ino_t before = inodeOf(dir.file("BULLET1"));
    EXPECT_EQ(run(dir.path, {"-q"}, outside.file("err"), true), 0) << readFile(outside.file("err"));
    EXPECT_EQ(inodeOf(dir.file("BULLET1")), before);
    EXPECT_EQ(statOf(dir.file("BULLET1")).st_uid, kStranger);
    EXPECT_NE(readFile(dir.file("BULLET1")).find("TEST BBS Top"), std::string::npos);
  }
  {
    ScratchDir dir, outside;
    writeBoard(dir.path, kUp, kDown);
    writeFile(dir.file("BULLET1"), "previous");
    giveToNobody(dir.path);
    ASSERT_EQ(chown(dir.file("BULLET1").c_str(), kNobody, kStranger), 0);
    ASSERT_EQ(chmod(dir.file("BULLET1").c_str(), 0640), 0);
    EXPECT_EQ(run(dir.path, {"-q"}, outside.file("err"), true), 0) << readFile(outside.file("err"));
    const struct stat st = statOf(dir.file("BULLET1"));
    EXPECT_EQ(st.st_gid, kStranger) << "the web server's group was lost";
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(readFile(dir.file("BULLET1")).find("TEST BBS Top"), std::string::npos);
  }
}

// A board's folder on a file system that refuses locks: one warning line, and the run goes on.
TEST(SharedFolderTest, ALockTheFileSystemRefusesIsWarned) {
  ScratchDir dir, outside;
  writeBoard(dir.path, kUp, kDown);
  int status;
  {
    FaultEnvironment failing("flock:1:ENOLCK");
    status = run(dir.path, {"-q"}, outside.file("err"));
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(outside.file("err")),
            "quill: warning: the board's folder cannot be locked (No locks available): runs on "
            "this board are not kept apart\n");
  EXPECT_TRUE(fileExists(dir.file("BULLET1")));
}

bool boardLocked(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return locked;
}

// A FIFO that no one writes, as any input, is waited for at most --wait seconds: the run ends
// with the file named and gives the board back. A device or folder is refused at once, and an
// exclusion file must be a file of names of sane size.
TEST(SharedFolderTest, InputsThatGiveNothingAreBounded) {
  struct Case {
    const char* what;
    std::string def;  // QUILL.DEF's upload log, or the parameter file
    std::vector<std::string> args;
    const char* fifo;  // made a FIFO, empty: none
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"a FIFO log",
       "",
       {"-w", "1"},
       "UP.WHO",
       75,
       "UP.WHO (BOARD/UP.WHO), nothing came through it within 1 s"},
      {"a FIFO QUILL.DEF", "", {"-w", "1"}, "QUILL.DEF", 75, "nothing came through it within 1 s"},
      {"a FIFO -f",
       "",
       {"-w", "1", "-f", "DEF.FIFO"},
       "DEF.FIFO",
       75,
       "nothing came through it within 1 s"},
      {"a FIFO exclusion file",
       "",
       {"-w", "1", "--exclude-file=EX.FIFO"},
       "EX.FIFO",
       2,
       "nothing came through it within 1 s"},
      {"/dev/zero as a log", "/dev/zero", {}, "", 75, "a folder, device or socket is not read"},
      {"a folder as a log", "/tmp", {}, "", 75, "a folder, device or socket is not read"},
      {"/dev/zero as exclusions",
       "",
       {"--exclude-file=/dev/zero"},
       "",
       2,
       "it is not a regular file or a pipe"},
      {"a huge exclusion file", "", {"--exclude-file=BIG"}, "", 2, "it is larger than 1024 KB"},
      {"a long exclusion line",
       "",
       {"--exclude-file=LONG"},
       "",
       2,
       "line 2 is longer than a name can be (32767 bytes)"},
  };
  for (const Case& c : cases) {
    ScratchDir dir, outside;
    writeBoard(dir.path, kUp, kDown);
    if (!c.def.empty())
      writeFile(dir.file("QUILL.DEF"), dosLines({"TEST BBS", "BULLET1", c.def, "DOWN.WHO", "10",
                                                 "F", "N", "01-01-1992", "12-31-1992"}));
    writeFile(dir.file("BIG"), std::string((1 << 20) + 1, 'x'));
    writeFile(dir.file("LONG"), "ANN\n" + std::string(32768, 'x') + "\n");
    if (*c.fifo) {
      fs::remove(dir.file(c.fifo));
      ASSERT_EQ(mkfifo(dir.file(c.fifo).c_str(), 0600), 0);
    }
    const int status = run(dir.path, c.args, outside.file("err"));
    const std::string err = replaceAll(readFile(outside.file("err")), dir.path, "BOARD");
    EXPECT_EQ(status, c.status) << c.what << ": " << err;
    EXPECT_NE(err.find(c.line), std::string::npos) << c.what << ": " << err;
    EXPECT_FALSE(boardLocked(dir.path)) << c.what;
    EXPECT_FALSE(fileExists(dir.file("BULLET1"))) << c.what;
  }
}

}  // namespace
}  // namespace quill::test
