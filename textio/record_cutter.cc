#include "textio/record_cutter.h"

#include "textio/stop_scan.h"

namespace quill {

namespace {

constexpr unsigned long kMostExactSize = 16777216;  // every whole single up to here is exact

// A quoted text from `at` (its opening quote) to its closing quote followed by `after`; the
// index past `after`, or 0 when the bytes there are not that.
size_t quoted(const unsigned char* b, size_t at, size_t len, unsigned char after,
              std::string_view& into) {
  if (at >= len || b[at] != '"') return 0;
  const size_t close = findStop(b, at + 1, len, kQuotedStops);
  if (close + 1 >= len || b[close] != '"' || b[close + 1] != after) return 0;
  if (close - at - 1 > static_cast<size_t>(kMaxTextLength)) return 0;
  into = {reinterpret_cast<const char*>(b + at + 1), close - at - 1};
  return close + 2;
}

// Plain digits from `at` followed by `after`, as a whole single that is exact; the index past
// `after`, or 0.
size_t digits(const unsigned char* b, size_t at, size_t len, unsigned char after,
              unsigned long& value) {
  size_t i = at;
  value = 0;
  while (i < len && i - at < 9 && b[i] >= '0' && b[i] <= '9') value = value * 10 + (b[i++] - '0');
  const size_t count = i - at;
  if (count == 0 || count > 8 || (count > 1 && b[at] == '0') || value > kMostExactSize) return 0;
  if (i >= len || b[i] != after) return 0;
  return i + 1;
}

}  // namespace

bool cutRecord(FileTable& files, int handle, RecordView& r) {
  OpenFile& f = readHandle(files, handle);
  if (f.endOfData) return false;
  const unsigned char* b = f.buffer.data();
  const size_t len = f.len;
  size_t at = f.pos;
  unsigned long size = 0;
  if (!(at = quoted(b, at, len, ',', r.fileName))) return false;
  if (!(at = digits(b, at, len, ',', size))) return false;
  if (!(at = quoted(b, at, len, ',', r.userName))) return false;
  if (!(at = quoted(b, at, len, ',', r.dateText))) return false;
  size_t end = quoted(b, at, len, '\r', r.fifthField);
  if (!end) {
    unsigned long fifth = 0;
    if (!(end = digits(b, at, len, '\r', fifth))) return false;
    r.fifthField = {reinterpret_cast<const char*>(b + at), end - 1 - at};
  }
  if (end >= len || b[end] != '\n') return false;
  r.fileSize = static_cast<float>(size);
  f.pos = end + 1;
  return true;
}

}  // namespace quill
