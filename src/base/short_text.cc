/*
 * Searches, joins and converts short texts, building each result as a new value and leaving the
 * arguments as they were. Cutting at 255 characters is left to append() and push().
 */
#include "base/short_text.h"

#include <algorithm>
#include <cstring>

namespace qv {

bool sameText(const ShortText& a, const ShortText& b) {
  return a.view() == b.view();
}

ShortText substring(const ShortText& s, int start, int count) {
  return ShortText(subview(s, start, count));
}

int findNonEmptyText(std::string_view pattern, std::string_view s) {
  // Texts are short: each place is tried, the first character first.
  const char first = pattern[0];
  const std::size_t rest = pattern.size() - 1;
  // A sum, since s.size() - rest could wrap below zero. For "ab" in "cab", rest is 1 and the match
  // at i = 1 gives position 2.
  for (std::size_t i = 0; i + rest < s.size(); ++i) {
    if (s[i] == first && std::memcmp(s.data() + i + 1, pattern.data() + 1, rest) == 0) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

ShortText joinText(const ShortText& a, const ShortText& b) {
  ShortText out = a;
  out.append(b.view());
  return out;
}

ShortText charText(char c) {
  return ShortText(std::string_view(&c, 1));
}

ShortText intToText(std::int32_t value, int width) {
  if (value >= 0 && value < 10 && width <= 1) return charText(static_cast<char>('0' + value));
  char digits[16];
  int n = 0;
  // Held in 64 bits because -2147483648 has no positive counterpart in 32.
  std::int64_t v = value;
  const bool negative = v < 0;
  if (negative) v = -v;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  if (negative) digits[n++] = '-';
  ShortText out;
  // The sign counts towards the width: -42 at width 5 is stored backwards as "24-", so n is 3 and
  // two blanks go in front.
  for (int i = n; i < width && out.size() < kMaxText; ++i)
    out.push(' ');
  while (n > 0)
    out.push(digits[--n]);
  return out;
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::int32_t textToInt(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= n) return 0;
  if (text[i] == '$') {
    ++i;
    if (i >= n) return 0;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
      const int d = hexValue(text[i]);
      if (d < 0) return 0;
      value = value * 16 + static_cast<std::uint64_t>(d);
      // Tested after each digit, so the 64-bit value can never wrap before it is refused.
      if (value > 0xFFFFFFFFull) return 0;
    }
    const auto bits = static_cast<std::uint32_t>(value);
    // The 32 bits are taken as they are: "$FFFFFFFF" reads as -1, and so does "-$1".
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  // The negative range reaches one further, so "-2147483648" is read while "2147483648" gives 0.
  const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  std::uint64_t value = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > limit) return 0;
  }
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                  : static_cast<std::int32_t>(value);
}

}  // namespace qv
