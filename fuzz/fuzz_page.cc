// The station page with arbitrary texts from the logs and settings: every
// text escaped, the page well-formed XML's characters (valid UTF-8 of the
// characters XML 1.0 allows) without control bytes but line ends, its
// tags balanced, its numbers the night's, and the same night the same bytes.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "reports/page.h"

using namespace qv;

namespace {

// The length of the character at `s[i]` when it is valid UTF-8 (shortest
// form, no surrogate) of a character XML 1.0 allows (tab, line ends, U+0020
// to U+D7FF, U+E000 to U+FFFD, U+10000 to U+10FFFF); 0 otherwise.
std::size_t sequenceAt(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
  const std::size_t n = c >= 0xF8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  std::uint32_t code = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    code = code << 6 | (b & 0x3F);
  }
  static constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[n]) return 0;
  const bool allowed = (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                       (code >= 0x10000 && code <= 0x10FFFF);
  return allowed ? n : 0;
}

// A text as the page shows it: UTF-8, no control byte, and markup only as
// one of the five entities.
bool shownSafely(std::string_view t) {
  for (std::size_t i = 0; i < t.size();) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c < 32 || c == 127 || c == '<' || c == '>' || c == '"' || c == '\'') return false;
    if (c == '&') {
      const std::string_view rest = t.substr(i);
      bool entity = false;
      for (const std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"})
        entity = entity || rest.starts_with(e);
      if (!entity) return false;
    }
    const std::size_t n = sequenceAt(t, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::size_t count(std::string_view s, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = s.find(part, at)) != std::string_view::npos; at += part.size())
    ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Texts one a line: the station, the contest, then per QSO its callsign,
  // remark and received code, its first byte giving its band and minute.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> texts;
  for (std::size_t at = 0; at <= bytes.size() && texts.size() < 64;) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    texts.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  for (const std::string_view t : texts)
    QV_FUZZ_CHECK(shownSafely(pageText(t)));
  PageNight night;
  night.station = std::string(texts[0]);
  night.contest = texts.size() > 1 ? std::string(texts[1]) : "";
  night.home = {true, 50, 15};
  for (std::size_t i = 2; i + 2 < texts.size(); i += 3) {
    PageQso q;
    const auto seed = static_cast<unsigned char>(texts[i].empty() ? 0 : texts[i][0]);
    q.band = static_cast<std::uint8_t>(seed % 7);
    q.hasHour = seed % 5 != 0;
    q.minute = 29'600'000 + seed * 7;
    q.stamp = 11 * 43200 + seed * 7;
    q.regionPoints = seed % 3 == 0 ? 10 : 0;
    q.pointsSum = static_cast<std::uint8_t>(q.regionPoints + 2);
    const std::string_view qsoTexts[kPageTexts] = {
        "2026-12-19", "1702", texts[i], "PH", "KV001", "ZP001", texts[i + 2], texts[i + 1], "OK"};
    const CountryPlace place{seed % 2 == 0, (seed % 180) - 90.0, (seed * 2 % 360) - 180.0};
    addPageQso(night, q, qsoTexts, {texts[i + 2], place});
    ++night.totals.rowsDone;
  }
  const std::string page = pageOf(night);
  QV_FUZZ_CHECK(page == pageOf(night));
  for (std::size_t i = 0; i < page.size();) {
    const auto c = static_cast<unsigned char>(page[i]);
    QV_FUZZ_CHECK(c >= 32 || c == '\n');
    const std::size_t n = sequenceAt(page, i);
    QV_FUZZ_CHECK(n != 0);
    i += n;
  }
  QV_FUZZ_CHECK(count(page, "<tr") == count(page, "</tr>"));
  QV_FUZZ_CHECK(count(page, "<td") == count(page, "</td>"));
  QV_FUZZ_CHECK(count(page, "<svg") == count(page, "</svg>"));
  // A row of the QSOs' table for each QSO, and its header.
  const std::size_t table = page.find("<table id=\"qsos\">");
  QV_FUZZ_CHECK(table != std::string::npos);
  QV_FUZZ_CHECK(count(std::string_view(page).substr(table), "<tr") == night.qsos.size() + 1);
  return 0;
}
