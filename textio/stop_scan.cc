#include "textio/stop_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quill {

std::size_t findStopPlain(const unsigned char* b, std::size_t i, std::size_t len,
                          const StopSet& stops) {
  for (; i < len; ++i)
    for (int k = 0; k < stops.count; ++k)
      if (b[i] == stops.bytes[k]) return i;
  return len;
}

std::size_t findStop(const unsigned char* b, std::size_t i, std::size_t len, const StopSet& stops) {
#if defined(__SSE2__)
  // Sixteen bytes at a time; a block that runs past len reads the slack, and a stop found
  // there is cut back to len.
  __m128i set[6];
  for (int k = 0; k < stops.count; ++k) set[k] = _mm_set1_epi8(static_cast<char>(stops.bytes[k]));
  for (; i < len; i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i hit = _mm_cmpeq_epi8(chunk, set[0]);
    for (int k = 1; k < stops.count; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(chunk, set[k]));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask) {
      std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      return at < len ? at : len;
    }
  }
  return len;
#else
  return findStopPlain(b, i, len, stops);
#endif
}

}  // namespace quill
