// The writer of the station page's HTML: the page as it grows, handed on in
// pieces, each text escaped as HTML and XML want it, numbers and coordinates
// written without a detour through a string; and the few SVG shapes its
// charts are drawn with.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

// The bytes of a text that the page shows as they are: printable ASCII but
// the five that XML escapes.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 32; c < 127; ++c)
    plain[static_cast<std::size_t>(c)] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
  return plain;
}();

// The page as it grows, handed on in pieces of kPiece bytes; past a piece
// there is always room for a number or an escaped character.
constexpr std::size_t kPiece = 64 * 1024, kRoom = 4096;
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

struct Html {
  const std::function<void(std::string_view)>& write;
  std::unique_ptr<char[]> buffer{new char[kPiece + kRoom]};
  char* at = buffer.get();  // the next byte

  // The slow paths, apart, so that the fast ones are small enough to inline.
  [[gnu::noinline]] void handOnNow() {
    write(std::string_view(buffer.get(), static_cast<std::size_t>(at - buffer.get())));
    at = buffer.get();
  }
  [[gnu::always_inline]] void handOn() {
    if (at >= buffer.get() + kPiece) handOnNow();
  }
  [[gnu::noinline]] void rawLong(std::string_view s) {
    handOnNow();
    write(s);
  }
  [[gnu::noinline]] void escaped(std::string_view s);
  [[gnu::noinline]] void numLong(std::int64_t n) {
    std::uint64_t u = static_cast<std::uint64_t>(n);
    if (n < 0) {
      *at++ = '-';
      u = 0 - u;
    }
    // Two digits a step, from the last.
    char digits[20];
    char* first = digits + sizeof digits;
    while (u >= 100) {
      first -= 2;
      std::memcpy(first, kDigitPairs + u % 100 * 2, 2);
      u /= 100;
    }
    if (u >= 10) {
      first -= 2;
      std::memcpy(first, kDigitPairs + u * 2, 2);
    } else {
      *--first = static_cast<char>('0' + u);
    }
    const auto count = static_cast<std::size_t>(digits + sizeof digits - first);
    std::memcpy(at, first, count);
    at += count;
  }

  [[gnu::always_inline]] Html& raw(std::string_view s) {
    if (s.size() > kRoom) {
      rawLong(s);
      return *this;
    }
    std::memcpy(at, s.data(), s.size());
    at += s.size();
    handOn();
    return *this;
  }
  // `s` as the page shows a text: escaped for HTML and XML, a byte below 32
  // a blank, a byte that is no part of valid UTF-8 U+FFFD. Most texts are
  // printable ASCII alone, copied at once.
  [[gnu::always_inline]] Html& text(std::string_view s) {
    if (s.size() > kRoom) {
      escaped(s);
      return *this;
    }
    // Copied while it is looked at; a byte to escape sends it the long way.
    char* const start = at;
    for (const char c : s) {
      if (!kPlainBytes[static_cast<unsigned char>(c)]) {
        at = start;
        escaped(s);
        return *this;
      }
      *at++ = c;
    }
    handOn();
    return *this;
  }
  [[gnu::always_inline]] Html& num(std::int64_t n) {
    if (n >= 0 && n < 100) {
      if (n >= 10) *at++ = static_cast<char>('0' + n / 10);
      *at++ = static_cast<char>('0' + n % 10);
    } else {
      numLong(n);
    }
    handOn();
    return *this;
  }
  // A coordinate, with two decimals.
  Html& coord(double x) {
    std::int64_t cents = std::llround(x * 100);
    if (cents < 0) {
      *at++ = '-';
      cents = -cents;
    }
    numLong(cents / 100);
    *at++ = '.';
    *at++ = static_cast<char>('0' + cents / 10 % 10);
    *at++ = static_cast<char>('0' + cents % 10);
    handOn();
    return *this;
  }
  // What is left of the page.
  void finish() {
    if (at != buffer.get()) handOnNow();
  }
};

// The page's style: on a narrow screen a wide table or a chart scrolls in a
// box of its own and a chart keeps its size, so that its texts stay as high
// as they are drawn; printed, on A4, every table whole and no scroll bar.
inline constexpr const char* kPageStyle =
    "body{font-family:sans-serif;margin:1em auto;max-width:60em;padding:0 1em;color:#111}"
    "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em}"
    "table{border-collapse:collapse;margin:.5em 0;display:block;overflow-x:auto;max-width:100%}"
    "th,td{border:1px solid #999;padding:.15em .5em;text-align:right}"
    "th{background:#eee}td.l,th.l{text-align:left}#rates tr>th:first-child{white-space:nowrap}"
    "#qsos td:nth-child(4),#qsos td:nth-child(n+10){text-align:left}"
    ".wide{overflow-x:auto;max-width:100%}.chart svg{max-width:none;height:auto}"
    "@page{size:A4;margin:12mm}"
    "@media print{body{max-width:none;margin:0;padding:0;font-size:9pt}h2{break-after:avoid}"
    ".wide,table{overflow:visible}table{display:table;font-size:7pt}"
    ".chart svg{max-width:100%}th,td{padding:.1em .25em}th{white-space:normal}"
    "#rates tr>th:first-child{white-space:normal}}";

// A table row of cells; the first `headers` cells are header cells.
void row(Html& h, std::initializer_list<std::string_view> cells, int headers = 0);

// A number as text.
std::string number(std::int64_t n);
// Two digits, for times.
std::string two(std::int64_t n);

// A part of the page made apart into `out` by `make`.
void makePart(std::string& out, const std::function<void(Html&)>& make);

// The opening tag of an inline SVG drawing `width` by `height`.
void svgOpen(Html& h, const char* id, double width, double height);
// A filled rectangle.
void rect(Html& h, double x, double y, double w, double height, std::string_view fill);
// A text at `x`, `y`, anchored by `anchor` ("start", "middle", "end").
void label(Html& h, double x, double y, std::string_view anchor, std::string_view text);

}  // namespace qv
