// The ASCII helpers every reader and the judge share: digits, letters, upper
// case a character, eight characters or a text at a time, and case-blind
// comparisons. Bytes from 128 on are no letter and no digit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes16.h"
#include "base/room.h"
#include "base/short_text.h"

namespace qv {

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// One of A-Z or a-z.
constexpr bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// a-z become A-Z; every other byte is returned unchanged.
constexpr char upperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The eight bytes of `w` with their a-z made upper case, each on its own and
// all at once (no carry crosses a byte).
inline std::uint64_t upperWord(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
  // Per byte: below 128, and from 'a' to 'z'; then clear its 32 bit.
  const std::uint64_t seven = w & kLow;
  const std::uint64_t fromA = seven + kOnes * (0x80 - 'a');
  const std::uint64_t pastZ = seven + kOnes * (0x80 - 'z' - 1);
  const std::uint64_t lower = (fromA ^ pastZ) & ~w & kHigh;
  return w ^ (lower >> 2);
}

// True when `s` holds only digits, and at least one.
// A plain loop, which the compiler inlines whole.
inline bool allDigits(std::string_view s) {
  for (const char c : s) {
    if (!isDigit(c)) return false;
  }
  return !s.empty();
}

// True when `s` holds a letter.
inline bool holdsLetter(std::string_view s) {
  for (const char c : s) {
    if (isLetter(c)) return true;
  }
  return false;
}

// The number of the two digits at `p`, or -1 when they are not two digits.
inline int twoDigits(const char* p) {
  if (!isDigit(p[0]) || !isDigit(p[1])) return -1;
  return (p[0] - '0') * 10 + (p[1] - '0');
}

// `out` becomes `s` (its first 255 characters) with a-z made upper case.
inline void assignUpper(ShortText& out, std::string_view s) {
  out.assign(s);
  for (int i = 0; i < out.size(); ++i)
    out.chars[i] = upperChar(out.chars[i]);
}
inline void assignUpper(ShortText& out, const ShortText& s) {
#if QV_BYTES16
  // Sixteen characters at once, as the room of a short text allows.
  if (s.length <= kMoveSlack) {
    store16(out.chars, upperCase16(load16(s.chars)));
    out.length = s.length;
    return;
  }
#endif
  assignUpper(out, s.view());
}
// `s` with a-z made upper case; every other byte, those from 128 on
// included, unchanged.
inline ShortText upperCase(const ShortText& s) {
  ShortText out;
  assignUpper(out, s);
  return out;
}

// `s` of any length with a-z made upper case.
inline std::string upperString(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = upperChar(c);
  return out;
}

// `s` without its leading and trailing blanks and tabs.
inline std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// `s` without its trailing blanks, as the columns of a field leave them.
inline std::string_view withoutTrailingBlanks(std::string_view s) {
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// True when `s` begins, or ends, with `part`, a-z and A-Z taken as one.
inline bool startsCaseBlind(std::string_view s, std::string_view part) {
  return s.size() >= part.size() &&
         std::equal(part.begin(), part.end(), s.begin(),
                    [](char a, char b) { return upperChar(a) == upperChar(b); });
}
inline bool endsCaseBlind(std::string_view s, std::string_view part) {
  return s.size() >= part.size() && startsCaseBlind(s.substr(s.size() - part.size()), part);
}

}  // namespace qv
