#include "textio/record_cutter.h"

#include <cstdint>
#include <cstring>

#include "textio/stop_scan.h"
#include "textio/text_ops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quill {

namespace {

std::string_view viewOf(const unsigned char* b, size_t from, size_t to) {
  return {reinterpret_cast<const char*>(b + from), to - from};
}

// A quoted text from `at` (its opening quote) to its closing quote followed by `after`; the
// index past `after`, or 0 when the bytes there are not that.
size_t quoted(const unsigned char* b, size_t at, size_t len, unsigned char after,
              std::string_view& into) {
  if (at >= len || b[at] != '"') return 0;
  const size_t close = findStop(b, at + 1, len, kQuotedStops);
  if (close + 1 >= len || b[close] != '"' || b[close + 1] != after) return 0;
  if (close - at - 1 > static_cast<size_t>(kMaxTextLength)) return 0;
  into = viewOf(b, at + 1, close);
  return close + 2;
}

// One to eight plain digits from `at` followed by `after`, and their value; the index past
// `after`, or 0. (The field reader rounds such a whole number to a single as a cast does.)
size_t digits(const unsigned char* b, size_t at, size_t len, unsigned char after,
              unsigned long& value) {
  size_t i = at;
  value = 0;
  while (i < len && i - at < 9 && b[i] >= '0' && b[i] <= '9') value = value * 10 + (b[i++] - '0');
  const size_t count = i - at;
  if (count == 0 || count > 8) return 0;
  if (i >= len || b[i] != after) return 0;
  return i + 1;
}

// The record field by field, for one that does not lie in a window: the index past its line
// end, or 0.
size_t cutByFields(const unsigned char* b, size_t at, size_t len, RecordView& r) {
  unsigned long size = 0;
  if (!(at = quoted(b, at, len, ',', r.fileName))) return 0;
  if (!(at = digits(b, at, len, ',', size))) return 0;
  if (!(at = quoted(b, at, len, ',', r.userName))) return 0;
  if (!(at = quoted(b, at, len, ',', r.dateText))) return 0;
  size_t end = quoted(b, at, len, '\r', r.fifthField);
  if (!end) {
    unsigned long fifth = 0;
    if (!(end = digits(b, at, len, '\r', fifth))) return 0;
    r.fifthField = viewOf(b, at, end - 1);
  }
  if (end >= len || b[end] != '\n') return 0;
  r.fileSize = static_cast<float>(size);
  return end + 1;
}

#if defined(__SSE2__)

constexpr size_t kWindow = 64;

// Where the quotes are among 64 bytes, and the bytes 0 and 26, which no record the cutter
// takes holds: bit i stands for byte i.
struct Window {
  std::uint64_t quotes = 0, refused = 0;
};

// The bits of one 16-byte block of the window.
inline std::uint64_t blockBits(__m128i hits, int block) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * block);
}

// The window's masks; the bytes 0 and 26 only where the data may hold them.
template <bool kStrayBytes>
Window windowAt(const unsigned char* p) {
  const __m128i quote = _mm_set1_epi8('"'), zero = _mm_setzero_si128(), mark = _mm_set1_epi8(26);
  const __m128i chunks[4] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48))};
  Window w;
  for (int k = 0; k < 4; ++k) {  // unrolled by the compiler: the shifts are constants
    w.quotes |= blockBits(_mm_cmpeq_epi8(chunks[k], quote), k);
    if (kStrayBytes)
      w.refused |= blockBits(
          _mm_or_si128(_mm_cmpeq_epi8(chunks[k], zero), _mm_cmpeq_epi8(chunks[k], mark)), k);
  }
  return w;
}

// The bytes of the eight-byte word v that are not digits: some bit of each such byte's high
// half is set. (A digit's high half is 3, and still is with 6 added; only a byte that is not a
// digit can carry into the next, so the lowest such byte is found right.)
inline std::uint64_t notDigits(std::uint64_t v) {
  const std::uint64_t high = 0xF0F0F0F0F0F0F0F0ull, threes = 0x3030303030303030ull;
  return ((v & high) ^ threes) | (((v + 0x0606060606060606ull) & high) ^ threes);
}

// The number spelled by the first count (1 to 8) bytes of v, which are digits.
inline std::uint64_t digitsValue(std::uint64_t v, size_t count) {
  // The digits' values, moved up to make eight with zeros before them. A byte past them may
  // borrow from the next in the subtraction, but the shift drops those bytes.
  v = (v - 0x3030303030303030ull) << (64 - 8 * count);
  v = v * 10 + (v >> 8);  // pairs of digits
  return ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
          ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
         32;
}

// How many of the eight bytes from p are digits before the first that is not (0 to 8).
[[gnu::always_inline]] inline size_t leadingDigits(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  const std::uint64_t odd = notDigits(v);
  // The first such byte's place, 8 when all are digits, without a branch on which.
  return static_cast<size_t>(__builtin_ctzll(odd | 1ull << 63) >> 3) +
         static_cast<size_t>(odd == 0);
}

// Whether the count bytes from p, known to be 1 to 8, are all digits, and their number.
[[gnu::always_inline]] inline bool digitsOf(const unsigned char* p, size_t count,
                                            std::uint64_t& value) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  value = digitsValue(v, count);
  return (notDigits(v) & (~0ull >> (64 - 8 * count))) == 0;
}

// The record from b (its first byte) when it ends within the window: the index past its line
// end, or 0. Without kStrayBytes the data is known to hold no byte 0 or 26.
template <bool kStrayBytes>
size_t cutInWindow(const unsigned char* b, RecordView& r) {
  const Window w = windowAt<kStrayBytes>(b);
  std::uint64_t quotes = w.quotes;
  if (!(quotes & 1)) return 0;
  // The record's quotes in order, each the lowest of those left; 63 once there are no more,
  // which none of the quotes taken can be (each is followed by two more bytes of the window).
  auto nextQuote = [&quotes] {
    quotes &= quotes - 1;
    return static_cast<size_t>(__builtin_ctzll(quotes | 1ull << 63));
  };
  const size_t q1 = nextQuote(), q2 = nextQuote(), q3 = nextQuote(), q4 = nextQuote(),
               q5 = nextQuote();
  // "file",size,"user","date",
  if (q5 + 3 >= kWindow || b[q1 + 1] != ',' || b[q2 - 1] != ',' || b[q3 + 1] != ',' ||
      q4 != q3 + 2 || b[q5 + 1] != ',')
    return 0;
  std::uint64_t size = 0;
  const size_t sizeAt = q1 + 2;
  const size_t sizeDigits = q2 - 1 - sizeAt;  // from 1 to 8, or else no count of eight bits
  if (sizeDigits - 1 >= 8 || !digitsOf(b + sizeAt, sizeDigits, size)) return 0;
  // "fifth" or digits, then CR LF
  const size_t fifthAt = q5 + 2;
  size_t fifthEnd;
  if (b[fifthAt] == '"') {
    nextQuote();  // the one at fifthAt: the next after q5, whose next byte is a comma
    const size_t q7 = nextQuote();
    if (q7 + 2 >= kWindow || b[q7 + 1] != '\r') return 0;
    r.fifthField = viewOf(b, fifthAt + 1, q7);
    fifthEnd = q7 + 1;
  } else {
    fifthEnd = fifthAt + leadingDigits(b + fifthAt);
    if (fifthEnd == fifthAt || fifthEnd + 1 >= kWindow || b[fifthEnd] != '\r') return 0;
    r.fifthField = viewOf(b, fifthAt, fifthEnd);
  }
  const size_t lineEnd = fifthEnd + 1;
  if (b[lineEnd] != '\n') return 0;
  // No byte 0 or 26 anywhere in the record.
  const std::uint64_t record = lineEnd == kWindow - 1 ? ~0ull : (2ull << lineEnd) - 1;
  if (w.refused & record) return 0;
  r.fileName = viewOf(b, 1, q1);
  r.fileSize = static_cast<float>(size);
  r.userName = viewOf(b, q2 + 1, q3);
  r.dateText = viewOf(b, q4 + 1, q5);
  return lineEnd + 1;
}

#endif

}  // namespace

bool cutRecord(CutBytes& cut, RecordView& r) {
  const unsigned char* b = cut.bytes + cut.taken;
  const size_t count = cut.count - cut.taken;
  size_t end = 0;
#if defined(__SSE2__)
  // A record that lies in the 64 bytes from here, found by masks of the whole window at once;
  // a longer one, or one near the buffer's end, field by field.
  if (count >= kWindow) end = cut.noStrayBytes ? cutInWindow<false>(b, r) : cutInWindow<true>(b, r);
#endif
  if (!end) end = cutByFields(b, 0, count, r);
  if (!end) return false;
  cut.taken += end;
  return true;
}

bool cutRecord(ReadBuffer& in, RecordView& r) {
  CutBytes cut = openCut(in);
  const bool taken = cutRecord(cut, r);
  closeCut(in, cut);
  return taken;
}

}  // namespace quill
