// The practical limit of a run, for the benchmark: one pass over each log of a board, counting
// with the same single-precision rules as quill and doing nothing else (no screen, no checks
// of the records, no bulletins, no replacement of the outputs).
//
//   minimal_tally            (in the board's folder)
//
// Reads the ranking letter (line 6) and the two dates (lines 8 and 9) of QUILL.DEF, then
// UPLOAD.WHO and DOWNLOAD.WHO, records of the shape "FILE",size,"USER","MM-DD-YYYY",... only,
// and writes UPLOAD.WRK and DOWNLOAD.WRK: the same bytes as quill's on the benchmark's boards.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "textio/number_text.h"

namespace {

// Users by name in an open-addressing table of slot numbers (kept at most half full), the
// slots in order of first appearance: ties of the ranking keep it.
struct Tally {
  std::vector<std::uint32_t> table = std::vector<std::uint32_t>(1024, kEmpty);
  std::vector<std::string> names;
  std::vector<float> files, bytes;
  static constexpr std::uint32_t kEmpty = ~0u;
};

std::uint64_t nameHash(std::string_view s) {  // FNV-1a
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::uint32_t slotOf(Tally& t, std::string_view name) {
  size_t mask = t.table.size() - 1, i = nameHash(name) & mask;
  for (; t.table[i] != Tally::kEmpty; i = (i + 1) & mask)
    if (t.names[t.table[i]] == name) return t.table[i];
  const auto slot = static_cast<std::uint32_t>(t.names.size());
  t.table[i] = slot;
  t.names.emplace_back(name);
  t.files.push_back(0);
  t.bytes.push_back(0);
  if (2 * t.names.size() > t.table.size()) {  // grow: every name again, in a table twice as big
    t.table.assign(2 * t.table.size(), Tally::kEmpty);
    mask = t.table.size() - 1;
    for (std::uint32_t s = 0; s < t.names.size(); ++s) {
      for (i = nameHash(t.names[s]) & mask; t.table[i] != Tally::kEmpty;) i = (i + 1) & mask;
      t.table[i] = s;
    }
  }
  return slot;
}

// YYYYMMDD of an MM-DD-YYYY date as a number of the same order.
std::uint64_t dateKey(const char* d) {
  char k[8] = {d[6], d[7], d[8], d[9], d[0], d[1], d[3], d[4]};
  std::uint64_t n;
  std::memcpy(&n, k, 8);
  return __builtin_bswap64(n);
}

void countLine(Tally& t, const char* p, const char* end, std::uint64_t start, std::uint64_t last) {
  p = static_cast<const char*>(std::memchr(p + 1, '"', static_cast<size_t>(end - p - 1)));
  if (!p) return;
  std::uint64_t size = 0;
  for (p += 2; *p >= '0' && *p <= '9'; ++p) size = size * 10 + static_cast<unsigned>(*p - '0');
  const char* user = p + 2;
  const char* userEnd =
      static_cast<const char*>(std::memchr(user, '"', static_cast<size_t>(end - user)));
  if (!userEnd || end - userEnd < 14) return;
  const std::uint64_t key = dateKey(userEnd + 3);
  if (key < start || key > last) return;
  const std::uint32_t slot = slotOf(t, {user, static_cast<size_t>(userEnd - user)});
  t.files[slot] = t.files[slot] + 1.0f;
  t.bytes[slot] = t.bytes[slot] + static_cast<float>(size);
}

Tally tallyLog(const char* path, std::uint64_t start, std::uint64_t last) {
  Tally t;
  const int fd = open(path, O_RDONLY);
  if (fd < 0) {
    std::perror(path);
    std::exit(1);
  }
  std::vector<char> buffer(1 << 20);
  size_t kept = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer.data() + kept, buffer.size() - kept);
    if (got <= 0) break;
    const char* p = buffer.data();
    const char* end = p + kept + static_cast<size_t>(got);
    while (const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
      countLine(t, p, nl, start, last);
      p = nl + 1;
    }
    kept = static_cast<size_t>(end - p);
    std::memmove(buffer.data(), p, kept);
  }
  close(fd);
  return t;
}

void writeWork(const char* path, const Tally& t, bool byFiles) {
  const auto& key = byFiles ? t.files : t.bytes;
  std::vector<std::uint32_t> order(t.names.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return key[a] != key[b] ? key[a] > key[b] : t.bytes[a] > t.bytes[b];
  });
  std::string out;
  char item[quill::kWorkItemRoom];
  for (std::uint32_t slot : order) {
    out += '"';
    out += t.names[slot];
    out += "\",";
    out.append(item, quill::putWorkItemText(item, t.files[slot]));
    out += ',';
    out.append(item, quill::putWorkItemText(item, t.bytes[slot]));
    out += "\r\n";
  }
  FILE* f = std::fopen(path, "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::perror(path);
    std::exit(1);
  }
}

}  // namespace

int main() {
  std::ifstream def("QUILL.DEF");
  std::vector<std::string> lines;
  for (std::string line; std::getline(def, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 9 || lines[7].size() != 10 || lines[8].size() != 10) {
    std::fprintf(stderr, "minimal_tally: QUILL.DEF needs its nine lines\n");
    return 1;
  }
  const bool byFiles = lines[5] == "F";
  const std::uint64_t start = dateKey(lines[7].data()), last = dateKey(lines[8].data());
  writeWork("UPLOAD.WRK", tallyLog("UPLOAD.WHO", start, last), byFiles);
  writeWork("DOWNLOAD.WRK", tallyLog("DOWNLOAD.WHO", start, last), byFiles);
  return 0;
}
