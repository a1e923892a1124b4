// The room that the program's fast paths read and write into. Short texts and
// report lines are put together by whole moves of 8 or 16 bytes where a piece
// is shorter: the bytes past a piece's end go along and lie past the end of
// what is being built, where the next piece overwrites them or nothing reads
// them. The types here give every such move its room, so no caller sizes a
// buffer for it by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qv {

// The most a whole move reads or writes past the end of a piece.
inline constexpr std::size_t kMoveSlack = 16;

// Room for up to N characters and the slack of a whole move after them.
template <std::size_t N>
struct Room {
  static constexpr std::size_t kSize = N;
  char chars[N + kMoveSlack];
};

// A constant text of at most 16 characters, in room that a whole move may
// read from end to end.
struct MoveText {
  char chars[kMoveSlack] = {};
  std::uint8_t length = 0;
  constexpr MoveText() = default;
  constexpr MoveText(std::string_view s)  // NOLINT(google-explicit-constructor)
      : length(static_cast<std::uint8_t>(s.size() < kMoveSlack ? s.size() : kMoveSlack)) {
    for (std::size_t i = 0; i < length; ++i)
      chars[i] = s[i];
  }
  template <std::size_t N>
  constexpr MoveText(const char (&s)[N])  // NOLINT(google-explicit-constructor)
      : MoveText(std::string_view(s, N - 1)) {}
  constexpr std::string_view view() const { return {chars, length}; }
};

// Copies 16 bytes, as one load and one store.
inline void copy16(char* to, const char* from) {
  char block[16];
  std::memcpy(block, from, 16);
  std::memcpy(to, block, 16);
}

// Copies `n` bytes, sizeof(Word) <= n <= 2 * sizeof(Word), as one word from
// the front and one from the back, which may overlap.
template <typename Word>
inline void copyEnds(char* to, const char* from, std::size_t n) {
  Word a, b;
  std::memcpy(&a, from, sizeof a);
  std::memcpy(&b, from + n - sizeof b, sizeof b);
  std::memcpy(to, &a, sizeof a);
  std::memcpy(to + n - sizeof b, &b, sizeof b);
}

// Copies exactly `n` bytes: texts are short, so up to 32 bytes go as two
// moves of 16 bytes from the front and from the back, which may overlap,
// instead of a call; longer ones as whole blocks and the last 16 bytes.
inline void copyBytes(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    if (n > 32) {
      for (std::size_t i = 0; i + 16 < n; i += 16)
        copy16(to + i, from + i);
    } else {
      copy16(to, from);
    }
    copy16(to + n - 16, from + n - 16);
  } else if (n >= 8) {
    copyEnds<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    copyEnds<std::uint32_t>(to, from, n);
  } else if (n >= 2) {
    copyEnds<std::uint16_t>(to, from, n);
  } else if (n == 1) {
    *to = *from;
  }
}

}  // namespace qv
