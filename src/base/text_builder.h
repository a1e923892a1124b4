// The one way the program builds the text of its reports and CSV files in
// memory: pieces appended to one string, numbers in decimal without a string
// of their own, a piece aligned in a width (never cut), a CSV field quoted as
// RFC 4180 wants it, and lines ended in CR LF.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace qv {

struct TextBuilder {
  std::string bytes;

  TextBuilder& operator<<(std::string_view s) {
    bytes.append(s);
    return *this;
  }
  TextBuilder& operator<<(const char* s) { return *this << std::string_view(s); }
  TextBuilder& operator<<(const std::string& s) { return *this << std::string_view(s); }
  TextBuilder& operator<<(char c) {
    bytes.push_back(c);
    return *this;
  }
  template <std::integral N>
  requires(!std::same_as<N, char> && !std::same_as<N, bool>) TextBuilder& operator<<(N n) {
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
    bytes.append(digits, r.ptr);
    return *this;
  }
  // `s` left-aligned in `width` columns, filled with blanks.
  TextBuilder& left(std::string_view s, std::size_t width) {
    *this << s;
    if (s.size() < width) bytes.append(width - s.size(), ' ');
    return *this;
  }
  // `n` right-aligned in `width` columns, filled with blanks.
  TextBuilder& right(std::int64_t n, std::size_t width) {
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
    const auto size = static_cast<std::size_t>(r.ptr - digits);
    if (size < width) bytes.append(width - size, ' ');
    bytes.append(digits, size);
    return *this;
  }
  // `x` with `decimals` decimals (at most 9), with its sign when `sign`.
  TextBuilder& fixed(double x, int decimals, bool sign = false) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, sign ? "%+.*f" : "%.*f", decimals, x);
    if (n > 0) bytes.append(text, static_cast<std::size_t>(n) < sizeof text ? n : sizeof text - 1);
    return *this;
  }
  // `s` as a CSV field: in quotes, a quote doubled, when it holds a comma, a
  // quote, CR or LF.
  TextBuilder& csv(std::string_view s) {
    bool quoted = false;
    for (const char ch : s)
      quoted = quoted || ch == ',' || ch == '"' || ch == '\r' || ch == '\n';
    if (!quoted) return *this << s;
    bytes.push_back('"');
    for (const char ch : s) {
      if (ch == '"') bytes.push_back('"');
      bytes.push_back(ch);
    }
    bytes.push_back('"');
    return *this;
  }
  TextBuilder& line() {
    bytes.append("\r\n");
    return *this;
  }
};

}  // namespace qv
