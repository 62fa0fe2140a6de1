// The practical limit of a run, for the benchmark: one pass over each log of a board, counting
// with the same single-precision rules as quill and doing nothing else (no screen, no checks
// of the records, no bulletins, no replacement of the outputs).
//
//   minimal_tally            (in the board's folder)
//
// Reads the ranking letter (line 6) and the two dates (lines 8 and 9) of QUILL.DEF, then
// UPLOAD.WHO and DOWNLOAD.WHO, records of the shape "FILE",size,"USER","MM-DD-YYYY",... only,
// and writes UPLOAD.WRK and DOWNLOAD.WRK: the same bytes as quill's on the benchmark's boards.

#include <emmintrin.h>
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

// Users by name in an open-addressing table (kept at most half full) of hashes and slot
// numbers, each slot's name as its length and first and last eight bytes beside it (a name of
// more than sixteen bytes is compared whole); slots in order of first appearance, as ties of
// the ranking keep it.
struct NameKey {
  std::uint64_t head = 0, tail = 0;
  std::size_t length = 0;
  bool operator==(const NameKey&) const = default;
};

struct Tally {
  struct Entry {
    std::uint32_t hash = 0, slot = kEmpty;
  };
  static constexpr std::uint32_t kEmpty = ~0u;
  std::vector<Entry> table = std::vector<Entry>(2048);
  std::vector<NameKey> keys;
  std::vector<std::string> names;
  std::vector<float> files, bytes;
};

std::uint64_t word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The name's key, from bytes that may run past it: a record goes on for at least fourteen
// bytes after its user's name (the date's field), so eight bytes from its start are there.
NameKey nameKey(const char* p, std::size_t n) {
  if (n >= 8) return {word(p), word(p + n - 8), n};
  return {word(p) & ((1ull << (8 * n)) - 1), 0, n};
}

std::uint32_t hashOf(const NameKey& k) {
  const unsigned __int128 m =
      static_cast<unsigned __int128>(k.head ^ 0x9E3779B97F4A7C15ull ^ k.length) *
      (k.tail ^ 0xD6E8FEB86659FD93ull);
  return static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64)) >> 32);
}

std::uint32_t slotOf(Tally& t, const char* p, std::size_t n) {
  const NameKey key = nameKey(p, n);
  const std::uint32_t hash = hashOf(key);
  size_t mask = t.table.size() - 1, i = hash & mask;
  for (; t.table[i].slot != Tally::kEmpty; i = (i + 1) & mask) {
    const std::uint32_t s = t.table[i].slot;
    if (t.table[i].hash == hash && t.keys[s] == key &&
        (n <= 16 || std::memcmp(t.names[s].data(), p, n) == 0))
      return s;
  }
  const auto slot = static_cast<std::uint32_t>(t.names.size());
  t.table[i] = {hash, slot};
  t.keys.push_back(key);
  t.names.emplace_back(p, n);
  t.files.push_back(0);
  t.bytes.push_back(0);
  if (2 * t.names.size() > t.table.size()) {  // grow: every entry again, in a table twice as big
    std::vector<Tally::Entry> old(2 * t.table.size());
    old.swap(t.table);
    mask = t.table.size() - 1;
    for (const Tally::Entry& e : old) {
      if (e.slot == Tally::kEmpty) continue;
      for (i = e.hash & mask; t.table[i].slot != Tally::kEmpty;) i = (i + 1) & mask;
      t.table[i] = e;
    }
  }
  return slot;
}

// YYYYMMDD of an MM-DD-YYYY date as a number of the same order.
std::uint64_t dateKey(const char* d) {
  const char k[8] = {d[6], d[7], d[8], d[9], d[0], d[1], d[3], d[4]};
  return __builtin_bswap64(word(k));
}

void countRecord(Tally& t, const char* user, std::size_t n, std::uint64_t size, const char* date,
                 std::uint64_t start, std::uint64_t last) {
  const std::uint64_t key = dateKey(date);
  if (key < start || key > last) return;
  const std::uint32_t slot = slotOf(t, user, n);
  t.files[slot] = t.files[slot] + 1.0f;
  t.bytes[slot] = t.bytes[slot] + static_cast<float>(size);
}

// One record: "FILE",size,"USER","MM-DD-YYYY",... from p to the line's end, byte by byte.
void countLine(Tally& t, const char* p, const char* end, std::uint64_t start, std::uint64_t last) {
  for (++p; p < end && *p != '"';) ++p;
  std::uint64_t size = 0;
  for (p += 2; *p >= '0' && *p <= '9'; ++p) size = size * 10 + static_cast<unsigned>(*p - '0');
  const char* user = p + 2;
  for (p = user; p < end && *p != '"';) ++p;
  if (end - p < 14) return;
  countRecord(t, user, static_cast<size_t>(p - user), size, p + 3, start, last);
}

// Where the 64 bytes from p hold the byte c.
std::uint64_t maskOf(const char* p, char c) {
  const __m128i needle = _mm_set1_epi8(c);
  std::uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    mask |= static_cast<std::uint64_t>(
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle))))
            << (16 * i);
  }
  return mask;
}

// The value of one to eight digits that end before p.
std::uint64_t digitsBefore(const char* p, unsigned n) {
  const std::uint64_t lead = n == 8 ? 0 : (1ull << (8 * (8 - n))) - 1;  // the bytes before them
  std::uint64_t w = (word(p - 8) & ~lead) | (0x3030303030303030ull & lead);
  w -= 0x3030303030303030ull;  // eight digits, the first in the lowest byte
  w = w * 10 + (w >> 8);
  w = (((w & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((w >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return w;
}

// A record of the usual shape within the 64 bytes from p, its fields found from the quotes'
// positions; the length of its line with the line end, or 0 for any other.
std::size_t countQuick(Tally& t, const char* p, std::uint64_t start, std::uint64_t last) {
  const std::uint64_t lineEnd = maskOf(p, '\n');
  std::uint64_t quotes = maskOf(p, '"');
  if (lineEnd == 0 || !(quotes & 1)) return 0;
  const unsigned length = static_cast<unsigned>(__builtin_ctzll(lineEnd)) + 1;
  quotes &= (lineEnd & -lineEnd) - 1;
  quotes &= quotes - 1;  // past the file name's opening quote
  unsigned at[4];
  for (unsigned& a : at) {
    if (quotes == 0) return 0;
    a = static_cast<unsigned>(__builtin_ctzll(quotes));
    quotes &= quotes - 1;
  }
  // at: the file name's closing quote, the user's quotes, the date's opening quote.
  const unsigned sizeDigits = at[1] - at[0] - 3;
  if (sizeDigits - 1 >= 8 || at[3] + 11 >= length) return 0;
  countRecord(t, p + at[1] + 1, at[2] - at[1] - 1, digitsBefore(p + at[1] - 1, sizeDigits),
              p + at[3] + 1, start, last);
  return length;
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
    for (;;) {
      if (end - p >= 64)
        if (const std::size_t length = countQuick(t, p, start, last)) {
          p += length;
          continue;
        }
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!nl) break;
      countLine(t, p, nl, start, last);
      p = nl + 1;
    }
    kept = static_cast<size_t>(end - p);
    std::memmove(buffer.data(), p, kept);
  }
  if (kept) countLine(t, buffer.data(), buffer.data() + kept, start, last);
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
