// Sixteen bytes at a time, for the fast paths of the readers: SSE2 on x86-64
// only. Where QV_BYTES16 is 0, callers take their plain paths, which give the
// same results.
#pragma once

#if defined(__SSE2__) && defined(__x86_64__)
#define QV_BYTES16 1
#include <emmintrin.h>

#include <cstddef>

namespace qv {

// 16 bytes from `p`, where 16 may be read.
inline __m128i load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(char* p, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes);
}

// All ones in each byte from `low` to `high`, zero in every other. Compared as
// signed bytes: for ranges of ASCII characters every byte from 128 on is
// outside.
inline __m128i bytesIn16(__m128i bytes, char low, char high) {
  return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
}

// The bytes with their a-z made upper case.
inline __m128i upperCase16(__m128i bytes) {
  return _mm_sub_epi8(bytes, _mm_and_si128(bytesIn16(bytes, 'a', 'z'), _mm_set1_epi8(32)));
}

// The first `n` (0 to 16) bytes kept, the others zero.
inline __m128i firstBytes16(__m128i bytes, std::size_t n) {
  alignas(16) static constexpr unsigned char kKeep[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF};
  return _mm_and_si128(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - n)));
}

}  // namespace qv

#else
#define QV_BYTES16 0
#endif
