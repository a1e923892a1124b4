// The bytes that end the text of a line (CR, LF and Ctrl-Z), and the search
// for the next one, for the line file and for text already in memory.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

inline constexpr char kCtrlZ = 26;

namespace lines {

// The bytes that end the text of a line: CR, LF and Ctrl-Z.
struct LineStops {
  bool stop[256] = {};
  constexpr LineStops() {
    stop[static_cast<unsigned char>('\r')] = true;
    stop[static_cast<unsigned char>('\n')] = true;
    stop[static_cast<unsigned char>(kCtrlZ)] = true;
  }
};
constexpr LineStops kLineStops;
inline bool isLineStop(char c) {
  return kLineStops.stop[static_cast<unsigned char>(c)];
}

// The first CR, LF or Ctrl-Z in [p, end), or `end` when there is none; put in
// place where it is called.
[[gnu::always_inline]] inline const char* findLineStop(const char* p, const char* end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time, then the byte loop below for the rest.
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), ctrlZ = _mm_set1_epi8(kCtrlZ);
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)),
                     _mm_cmpeq_epi8(block, ctrlZ));
    const int found = _mm_movemask_epi8(stops);
    if (found != 0) return p + __builtin_ctz(static_cast<unsigned>(found));
    p += 16;
  }
#endif
  while (p < end && !isLineStop(*p))
    ++p;
  return p;
}

// Just past the line end at `stop`, a line stop found in [.., end) or `end`:
// CR LF is one line end.
inline const char* pastLineEnd(const char* stop, const char* end) {
  if (stop == end) return end;
  if (*stop == '\r' && stop + 1 < end && stop[1] == '\n') return stop + 2;
  return stop + 1;
}

// Just past the last CR or LF of the `size` bytes at `p`, 0 when there is none.
inline std::size_t pastLastLineEnd(const char* p, std::size_t size) {
  std::size_t n = size;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  while (n >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    const int found =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
    if (found != 0)
      return n - 16 + static_cast<std::size_t>(32 - __builtin_clz(static_cast<unsigned>(found)));
    n -= 16;
  }
#endif
  while (n > 0 && p[n - 1] != '\r' && p[n - 1] != '\n')
    --n;
  return n;
}

}  // namespace lines

}  // namespace qv
