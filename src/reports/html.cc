/*
 * Turns texts and numbers into the page's HTML and SVG. Html::escaped is the long way text() takes
 * for a long text or one with a byte that is not plain, and utf8Length and notInXml decide there
 * what passes unchanged. The table and chart helpers put markup through raw() and visible words
 * through text(); makePart collects a writer's output in a string.
 */
#include "reports/html.h"

namespace qv {

namespace {

// The length of the UTF-8 sequence that starts at `s[i]`, or 0 when none does.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  std::size_t n = 0;
  unsigned low = 0x80, high = 0xBF;
  // C0 and C1 could only start overlong forms, so leads begin at C2. Only the second byte's range
  // depends on the lead: after E0 or F0 it shuts out overlong forms, after ED surrogates, after F4
  // code points above U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return n;
}

// True for the characters of a valid UTF-8 sequence of `n` bytes at `s[i]`
// that XML does not allow: U+FFFE and U+FFFF (surrogates are no valid UTF-8).
bool notInXml(std::string_view s, std::size_t i, std::size_t n) {
  return n == 3 && static_cast<unsigned char>(s[i]) == 0xEF &&
         static_cast<unsigned char>(s[i + 1]) == 0xBF &&
         static_cast<unsigned char>(s[i + 2]) >= 0xBE;
}

}  // namespace

std::string number(std::int64_t n) {
  return std::to_string(n);
}

// Two digits, for times.
std::string two(std::int64_t n) {
  // Only the last two digits are kept: 7 gives "07", 123 gives "23".
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

void Html::escaped(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    handOn();
    const auto c = static_cast<unsigned char>(s[i]);
    if (kPlainBytes[c]) {
      *at++ = static_cast<char>(c);
      ++i;
      continue;
    }
    std::string_view bytes;
    if (c >= 0x80) {
      const std::size_t n = utf8Length(s, i);
      // A bad byte is stepped over alone, so E2 82 ending a text gives two U+FFFD, while the three
      // valid bytes of U+FFFE give one.
      bytes = n == 0 || notInXml(s, i, n) ? std::string_view("\xEF\xBF\xBD") : s.substr(i, n);
      i += n == 0 ? 1 : n;
    } else {
      bytes = c == '&'    ? "&amp;"
              : c == '<'  ? "&lt;"
              : c == '>'  ? "&gt;"
              : c == '"'  ? "&quot;"
              : c == '\'' ? "&#39;"
                          : " ";
      ++i;
    }
    std::memcpy(at, bytes.data(), bytes.size());
    at += bytes.size();
  }
  // raw() copies up to kRoom bytes before it looks at the fill, so the buffer must be below kPiece
  // again here.
  handOn();
}

void row(Html& h, std::initializer_list<std::string_view> cells, int headers) {
  h.raw("<tr>");
  int i = 0;
  for (const std::string_view cell : cells) {
    const bool head = i++ < headers;
    h.raw(head ? "<th>" : "<td>").text(cell).raw(head ? "</th>" : "</td>");
  }
  h.raw("</tr>\n");
}

void svgOpen(Html& h, const char* id, double width, double height) {
  h.raw("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"").raw(id).raw("\" viewBox=\"0 0 ");
  // The casts drop fractions: 640.9 is written as 640.
  h.num(static_cast<std::int64_t>(width)).raw(" ").num(static_cast<std::int64_t>(height));
  h.raw("\" width=\"").num(static_cast<std::int64_t>(width)).raw("\" height=\"");
  h.num(static_cast<std::int64_t>(height)).raw("\" font-size=\"11\">\n");
}

void rect(Html& h, double x, double y, double w, double height, std::string_view fill) {
  h.raw("<rect x=\"").coord(x).raw("\" y=\"").coord(y).raw("\" width=\"").coord(w);
  h.raw("\" height=\"").coord(height).raw("\" fill=\"").raw(fill).raw("\"/>");
}

void label(Html& h, double x, double y, std::string_view anchor, std::string_view text) {
  h.raw("<text x=\"").coord(x).raw("\" y=\"").coord(y).raw("\" text-anchor=\"").raw(anchor);
  h.raw("\">").text(text).raw("</text>\n");
}

void makePart(std::string& out, const std::function<void(Html&)>& make) {
  out.clear();
  const std::function<void(std::string_view)> write = [&out](std::string_view piece) {
    out.append(piece);
  };
  // Html keeps only a reference to `write`, which must therefore outlive `part`.
  Html part{write};
  make(part);
  // Without this, whatever is still in the buffer would be missing from `out`.
  part.finish();
}

}  // namespace qv
