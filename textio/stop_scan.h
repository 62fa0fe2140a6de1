#pragma once
// Finds the next byte of a field that ends a plain span: the field reader's inner loop.

#include <cstddef>

namespace quill {

// findStop reads whole sixteen-byte blocks, so a buffer it scans has this many bytes of slack
// after its data; the bytes there are never taken for data.
constexpr std::size_t kStopScanSlack = 16;
static_assert(kStopScanSlack >= 16, "findStop loads sixteen bytes at a time");

// The bytes that end a span of a field; the end-of-file mark 26 is always one of them.
struct StopSet {
  unsigned char bytes[6];
  int count;
};

// The stops of a quoted text, an unquoted text and a number field.
constexpr StopSet kQuotedStops = {{'"', 0, 26}, 3};
constexpr StopSet kUnquotedStops = {{',', '\r', '\n', 0, ' ', 26}, 6};
constexpr StopSet kNumberStops = {{' ', ',', '\r', '\n', 0, 26}, 6};

// The index of the first byte from i to len that is in stops, or len. The buffer must have
// kStopScanSlack readable bytes beyond len.
std::size_t findStop(const unsigned char* buffer, std::size_t i, std::size_t len,
                     const StopSet& stops);
// The same, one byte at a time: the plain twin that findStop must always agree with.
std::size_t findStopPlain(const unsigned char* buffer, std::size_t i, std::size_t len,
                          const StopSet& stops);

}  // namespace quill
