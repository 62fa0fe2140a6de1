// Writes a realistic board for the benchmark: QUILL.DEF and both logs in DOS form.
//
//   make_board DIR [UPLOADS [DOWNLOADS [small | users=N | drawn=N | hard]]]
//
// 900 callers and SYSOP, ten years of dates (1985 to 1994) with the range covering the last
// five, quoted file and user names, sizes from 1 KB to 20 MB spread evenly on a log scale.
// With "small", sizes run from 10 to 2,000 bytes, so that every user's sum stays below
// 10,000,000: single-precision sums are exact there, and the work file shows every digit.
// With "users=N", N callers named CALLER 1 to CALLER N take the records in turn, so that every
// one of them has records in the range of each log. With "drawn=N", the records' callers are
// drawn from CALLER 1 to CALLER N as the 900 callers are, some much busier than others. With
// "hard", the dates come in random order over the ten years (half of them in the range, as
// before, but no branch on them can be foreseen), and sizes run from 200 KB to 20 MB on a log
// scale, so that about 15% are of 10 MB or more: the board that shows what the per-record
// path's branches cost.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Random {  // xorshift64*: fast, and the same board on every machine
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
  }
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
  std::uint64_t below(std::uint64_t n) { return next() % n; }
};

std::vector<std::string> makeUsers(Random& random) {
  const char* first[] = {"JANE", "JOHN", "AL",  "MARY", "BOB", "SUE", "TOM", "ANN", "RAY", "KIM",
                         "ED",   "LIZ",  "DAN", "PAT",  "JIM", "AMY", "RON", "KAY", "GUS", "EVE",
                         "NED",  "IDA",  "LOU", "MEG",  "SAM", "VAL", "ZEB", "ROY", "FAY", "HAL"};
  const char* last[] = {"ROE",  "DOE",  "SMITH", "JONES", "WARD", "KNOX", "PRICE", "LANE",
                        "HOLT", "MOSS", "REED",  "CASH",  "DUNN", "FORD", "GRAY",  "HUNT",
                        "KEMP", "LUND", "MARSH", "NASH",  "OWEN", "PAGE", "ROSS",  "SHAW",
                        "TATE", "VOSS", "WEBB",  "YORK",  "ZANE", "BOYD"};
  std::vector<std::string> users;
  for (const char* f : first)
    for (const char* l : last) users.push_back(std::string(f) + " " + l);
  for (size_t i = users.size() - 1; i > 0; --i) std::swap(users[i], users[random.below(i + 1)]);
  users.resize(900);
  users.push_back("SYSOP");
  return users;
}

void writeLog(const std::string& path, long records, bool small, bool everyUser, bool hard,
              Random& random, const std::vector<std::string>& users) {
  const char* stems[] = {"QMODEM", "PKZ110",  "TETRIS",  "CHESS", "NEWS",  "DOORS",
                         "GAMES",  "MAILER",  "EDITOR",  "UTILS", "FONTS", "SOUND",
                         "SPRITE", "ANSIART", "BBSLIST", "TAXES"};
  const char* exts[] = {"ZIP", "ARC", "LZH", "EXE", "TXT", "GIF", "DOC", "PAK"};
  const char* speeds[] = {"1200", "2400", "9600", "14400"};
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::exit(1);
  static char buffer[1 << 20];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  // Records in date order over ten years, as a board appends them (or, hard, in any order).
  for (long i = 0; i < records; ++i) {
    long day = hard ? static_cast<long>(random.below(3650)) : i * 3650 / records;
    int year = 1985 + static_cast<int>(day / 365),
        month = 1 + static_cast<int>(day % 365 / 31 % 12);
    int dayOfMonth = 1 + static_cast<int>(day % 28);
    double size = small  ? 10 + random.below(1991)
                  : hard ? std::exp(std::log(204800.0) + random.unit() * std::log(100.0))
                         : std::exp(std::log(1024.0) + random.unit() * std::log(20000.0));
    // Some callers are much busier than others.
    size_t user =
        everyUser
            ? static_cast<size_t>(i * 7919 % static_cast<long>(users.size()))  // 7919 is prime
            : static_cast<size_t>(std::pow(random.unit(), 1.5) * static_cast<double>(users.size()));
    std::fprintf(out, "\"%s%ld.%s\",%ld,\"%s\",\"%02d-%02d-%04d\",\"%s\"\r\n",
                 stems[random.below(16)], i % 100, exts[random.below(8)], static_cast<long>(size),
                 users[user].c_str(), month, dayOfMonth, year, speeds[random.below(4)]);
  }
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(
        stderr, "usage: make_board DIR [UPLOADS [DOWNLOADS [small | users=N | drawn=N | hard]]]\n");
    return 2;
  }
  std::string dir = argv[1];
  long uploads = argc > 2 ? std::atol(argv[2]) : 1000000;
  long downloads = argc > 3 ? std::atol(argv[3]) : 500000;
  std::string mode = argc > 4 ? argv[4] : "";
  bool small = mode == "small", everyUser = mode.rfind("users=", 0) == 0,
       drawn = mode.rfind("drawn=", 0) == 0, hard = mode == "hard";
  Random random{0x5eed1992ULL};
  std::vector<std::string> users = makeUsers(random);
  if (everyUser || drawn) {
    users.clear();
    for (long n = std::atol(mode.c_str() + 6), k = 1; k <= n; ++k)
      users.push_back("CALLER " + std::to_string(k));
  }
  FILE* def = std::fopen((dir + "/QUILL.DEF").c_str(), "wb");
  if (!def) return 1;
  std::fprintf(def,
               "BENCHMARK BBS\r\nBULLET1\r\nC:UPLOAD.WHO\r\nDOWNLOAD.WHO\r\n10\r\nF\r\nN\r\n"
               "01-01-1990\r\n12-31-1994\r\n");
  std::fclose(def);
  writeLog(dir + "/UPLOAD.WHO", uploads, small, everyUser, hard, random, users);
  writeLog(dir + "/DOWNLOAD.WHO", downloads, small, everyUser, hard, random, users);
  return 0;
}
