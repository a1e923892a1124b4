// Short texts: every text the program holds (fields, settings, lines) is a
// value of at most 255 one-byte characters with its length beside it. No
// operation fails: positions count from 1, and anything outside a text gives
// an empty text, 0 or no change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

inline constexpr int kMaxText = 255;

struct ShortText {
  std::uint8_t length = 0;
  char chars[kMaxText] = {};

  ShortText() = default;
  // Keeps the first 255 characters of `s`.
  ShortText(std::string_view s);  // NOLINT(google-explicit-constructor)
  ShortText(const char* s) : ShortText(std::string_view(s)) {}         // NOLINT
  ShortText(const std::string& s) : ShortText(std::string_view(s)) {}  // NOLINT

  int size() const { return length; }
  bool empty() const { return length == 0; }
  std::string_view view() const { return {chars, length}; }
  std::string str() const { return std::string(view()); }
  // Character at 1-based position `pos`; 0 outside the text.
  char at(int pos) const { return pos >= 1 && pos <= length ? chars[pos - 1] : '\0'; }
  // Appends one character; does nothing on a full text.
  void push(char c) {
    if (length < kMaxText) chars[length++] = c;
  }
  // Appends as much of `s` as fits.
  void append(std::string_view s);
};

// True when both have the same length and the same bytes.
bool sameText(const ShortText& a, const ShortText& b);
inline bool operator==(const ShortText& a, const ShortText& b) {
  return sameText(a, b);
}

// Up to `count` characters from `start`; a start of 0 or below counts as 1, a
// start beyond the length or a negative count gives an empty text.
ShortText substring(const ShortText& s, int start, int count);

// 1-based position of the first occurrence of `pattern` in `s`; 0 when it does
// not occur, when the pattern is empty or longer than `s`.
int findText(const ShortText& pattern, const ShortText& s);
inline bool containsText(const ShortText& s, const ShortText& pattern) {
  return findText(pattern, s) > 0;
}

// `s` without the `count` characters from `start`; a count of 0 or below or a
// start beyond the length changes nothing, a start of 0 or below counts as 1.
ShortText removeText(const ShortText& s, int start, int count);

// `a` followed by as much of `b` as fits in 255 characters.
ShortText joinText(const ShortText& a, const ShortText& b);

// a-z become A-Z; every other byte is returned unchanged.
char upperChar(char c);

ShortText charText(char c);

// Decimal text of `value` with blanks in front up to `width`; never cut.
ShortText intToText(std::int32_t value, int width);

// Reads a signed 32-bit number: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits, ending right after the last digit.
// Anything else, or a value out of range, reads as 0.
std::int32_t textToInt(const ShortText& s);

}  // namespace qv
