// Short texts: every text the program holds (fields, settings, lines) is a
// value of at most 255 one-byte characters with its length beside it. No
// operation fails: positions count from 1, and anything outside a text gives
// an empty text, 0 or no change.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/room.h"

namespace qv {

inline constexpr int kMaxText = 255;

struct ShortText {
  std::uint8_t length = 0;
  // Only the first `length` characters are meaningful. A whole move of up to
  // 16 bytes from the start always stays inside this room.
  char chars[kMaxText];

  // Only the length is set: an empty text does not clear its whole room.
  ShortText() {}  // NOLINT(modernize-use-equals-default)
  // Keeps the first 255 characters of `s`.
  ShortText(std::string_view s) { append(s); }  // NOLINT(google-explicit-constructor)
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
  // Becomes as much of `s` as fits, without copying the whole room.
  void assign(std::string_view s) {
    length = 0;
    append(s);
  }
  // Appends as much of `s` as fits.
  void append(std::string_view s) {
    const std::size_t room = static_cast<std::size_t>(kMaxText - length);
    const std::size_t n = s.size() < room ? s.size() : room;
    copyBytes(chars + length, s.data(), n);
    length = static_cast<std::uint8_t>(length + n);
  }
};

static_assert(kMaxText >= static_cast<int>(kMoveSlack));

// Puts pieces one after another at the end of a short text, cut at 255
// characters as append() cuts them; the place is kept apart from the text,
// which learns its new length at done().
struct TextPen {
  ShortText& text;
  char* at;
  explicit TextPen(ShortText& t) : text(t), at(t.chars + t.length) {}
  void put(std::string_view s) {
    const auto room = static_cast<std::size_t>(text.chars + kMaxText - at);
    const std::size_t n = s.size() < room ? s.size() : room;
    copyBytes(at, s.data(), n);
    at += n;
  }
  // put() of a text of which all 255 places may be read: one of up to 16
  // characters goes as one 16-byte move when the room allows; the places past
  // its end go along and lie past the text's end, where nothing is read.
  [[gnu::always_inline]] void putWhole(const ShortText& s) {
    if (s.length <= kMoveSlack && at + kMoveSlack <= text.chars + kMaxText) {
      std::memcpy(at, s.chars, kMoveSlack);
      at += s.length;
      return;
    }
    put(s.view());
  }
  void done() { text.length = static_cast<std::uint8_t>(at - text.chars); }
};

// True when both have the same length and the same bytes; written out for
// the short texts compared on every QSO.
inline bool sameBytes(std::string_view a, std::string_view b) {
  // A byte at a time: words of eight measured no faster on these short texts.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}
bool sameText(const ShortText& a, const ShortText& b);
inline bool operator==(const ShortText& a, const ShortText& b) {
  return sameText(a, b);
}

// Up to `count` characters from `start`; a start of 0 or below counts as 1, a
// start beyond the length or a negative count gives an empty text.
ShortText substring(const ShortText& s, int start, int count);
// The same characters as substring(), as a view into `s`.
inline std::string_view subview(const ShortText& s, int start, int count) {
  if (start < 1) start = 1;
  if (start > s.size() || count < 0) return {};
  const int rest = s.size() - start + 1;
  return std::string_view(s.chars + start - 1,
                          static_cast<std::size_t>(count < rest ? count : rest));
}

// 1-based position of the first occurrence of `pattern` in `s`; 0 when it does
// not occur, when the pattern is empty or longer than `s`.
// findText() of a pattern neither empty nor longer than `s`.
int findNonEmptyText(std::string_view pattern, std::string_view s);
inline int findText(std::string_view pattern, std::string_view s) {
  // An empty pattern, as an unset setting is, is answered here.
  if (pattern.empty() || pattern.size() > s.size()) return 0;
  return findNonEmptyText(pattern, s);
}
inline int findText(const char* pattern, const char* s) {
  return findText(std::string_view(pattern), std::string_view(s));
}
inline int findText(const ShortText& pattern, const ShortText& s) {
  return findText(pattern.view(), s.view());
}
inline bool containsText(const ShortText& s, std::string_view pattern) {
  return findText(pattern, s.view()) > 0;
}
inline bool containsText(const ShortText& s, const ShortText& pattern) {
  return findText(pattern.view(), s.view()) > 0;
}
inline bool containsText(const ShortText& s, const char* pattern) {
  return containsText(s, std::string_view(pattern));
}

// `a` followed by as much of `b` as fits in 255 characters.
ShortText joinText(const ShortText& a, const ShortText& b);

ShortText charText(char c);

// Decimal text of `value` with blanks in front up to `width`; never cut.
ShortText intToText(std::int32_t value, int width);

// Reads a signed 32-bit number: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits, ending right after the last digit.
// Anything else, or a value out of range, reads as 0.
std::int32_t textToInt(std::string_view s);
inline std::int32_t textToInt(const ShortText& s) {
  return textToInt(s.view());
}
inline std::int32_t textToInt(const char* s) {
  return textToInt(std::string_view(s));
}

}  // namespace qv
