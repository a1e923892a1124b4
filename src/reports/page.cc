#include "reports/page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string_view>

#include "base/ascii.h"
#include "base/parallel.h"
#include "contest/bands.h"
#include "contest/calendar.h"
#include "scoring/minute_stamp.h"

namespace qv {

namespace {

// The length of the UTF-8 sequence that starts at `s[i]`, or 0 when none does.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  std::size_t n = 0;
  unsigned low = 0x80, high = 0xBF;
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

std::string number(std::int64_t n) {
  return std::to_string(n);
}

// Two digits, for times.
std::string two(std::int64_t n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// `a` divided by `b`, rounded down, for times before 1970 too.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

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
  handOn();
}

// A table row of cells; the first `headers` cells are header cells.
void row(Html& h, std::initializer_list<std::string_view> cells, int headers = 0) {
  h.raw("<tr>");
  int i = 0;
  for (const std::string_view cell : cells) {
    const bool head = i++ < headers;
    h.raw(head ? "<th>" : "<td>").text(cell).raw(head ? "</th>" : "</td>");
  }
  h.raw("</tr>\n");
}

const char* kStyle =
    "body{font-family:sans-serif;margin:1em auto;max-width:60em;padding:0 1em;color:#111}"
    "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em}"
    "table{border-collapse:collapse;margin:.5em 0}"
    "th,td{border:1px solid #999;padding:.15em .5em;text-align:right}"
    "th{background:#eee}td.l,th.l{text-align:left}"
    "#qsos td:nth-child(4),#qsos td:nth-child(n+10){text-align:left}"
    ".wide{overflow-x:auto}svg{max-width:100%;height:auto}"
    "@media print{body{max-width:none}h2{break-after:avoid}}";

// The band group of the charts and rates: 160 m, 80 m, or any other.
int groupOf(int band) {
  return band == kBand160 ? 0 : band == kBand80 ? 1 : 2;
}
constexpr const char* kGroupNames[3] = {"160 m", "80 m", "other bands"};
// Fills that differ in greyscale too: dark, light, middle.
constexpr const char* kGroupFills[3] = {"#1b3a5c", "#a9cbe8", "#6b6b6b"};

std::string_view bandNameOf(const PageQso& q) {
  return q.band >= 1 && q.band <= kBands ? kBandTable[q.band - 1].bandName : "";
}

bool counted(const PageNight& n, const PageQso& q) {
  return pageTextOf(n, q, kPageRemark).empty();
}

// The most QSOs within `minutes` consecutive minute stamps of `stamps`
// (sorted), and the first stamp of the earliest such window.
std::pair<std::size_t, std::int32_t> best(const std::vector<std::int32_t>& stamps, int minutes) {
  std::size_t most = 0, to = 0;
  std::int32_t from = 0;
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    to = std::max(to, i);
    while (to < stamps.size() && stamps[to] < stamps[i] + minutes)
      ++to;
    if (to - i > most) {
      most = to - i;
      from = stamps[i];
    }
  }
  return {most, from};
}

// `stamps` in order. A minute stamp is below 2^23 (months and days of two
// digits), so two passes of a radix sort of 12 bits each do it, in time
// linear in the QSOs; a log whose stamps are in order already is left so.
void sortStamps(std::vector<std::int32_t>& stamps) {
  if (std::is_sorted(stamps.begin(), stamps.end())) return;
  if (std::any_of(stamps.begin(), stamps.end(),
                  [](std::int32_t s) { return s < 0 || s >= 1 << 24; })) {
    std::sort(stamps.begin(), stamps.end());
    return;
  }
  std::vector<std::int32_t> other(stamps.size());
  for (const int shift : {0, 12}) {
    std::vector<std::size_t> start(4097, 0);
    for (const std::int32_t s : stamps)
      ++start[static_cast<std::size_t>((s >> shift) & 4095) + 1];
    for (std::size_t k = 1; k < start.size(); ++k)
      start[k] += start[k - 1];
    for (const std::int32_t s : stamps)
      other[start[static_cast<std::size_t>((s >> shift) & 4095)]++] = s;
    stamps.swap(other);
  }
}

// The minute stamps of the night's QSOs, and of the counted ones, each in
// order.
struct Stamps {
  std::vector<std::int32_t> judged, counted;
};
Stamps stampsOf(const PageNight& n) {
  Stamps s;
  s.judged.reserve(n.qsos.size());
  for (const PageQso& q : n.qsos) {
    s.judged.push_back(q.stamp);
    if (counted(n, q)) s.counted.push_back(q.stamp);
  }
  sortStamps(s.judged);
  sortStamps(s.counted);
  return s;
}

// "yyyy-mm-dd hhmm" of the first QSO of `stamp`.
std::string timeOfStamp(const PageNight& n, std::int32_t stamp) {
  for (const PageQso& q : n.qsos) {
    if (q.stamp == stamp) {
      return std::string(pageTextOf(n, q, kPageDate)) + " " +
             std::string(pageTextOf(n, q, kPageTime));
    }
  }
  return "";
}

// The night's QSOs of a real day and time, in the order of their minutes,
// those of one minute in the order of the log: a radix sort of 16 bits a
// pass over the minutes from the first, as long as they span less than 2^32
// minutes (8000 years), which is linear in the QSOs.
std::vector<std::uint32_t> inTimeOrder(const PageNight& n) {
  std::vector<std::uint32_t> order;
  order.reserve(n.qsos.size());
  std::int64_t first = 0, last = 0;
  bool inOrder = true;
  for (std::uint32_t i = 0; i < n.qsos.size(); ++i) {
    const PageQso& q = n.qsos[i];
    if (!q.hasHour) continue;
    inOrder = inOrder && (order.empty() || q.minute >= last);
    first = order.empty() ? q.minute : std::min(first, q.minute);
    last = order.empty() ? q.minute : std::max(last, q.minute);
    order.push_back(i);
  }
  if (inOrder) return order;
  const auto earlier = [&n](std::uint32_t a, std::uint32_t b) {
    return n.qsos[a].minute < n.qsos[b].minute;
  };
  if (last - first >= std::int64_t{1} << 32) {
    std::stable_sort(order.begin(), order.end(), earlier);
    return order;
  }
  // Each QSO as its minute from the first and its index, side by side.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> keyed(order.size()), other(order.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    keyed[k] = {static_cast<std::uint32_t>(n.qsos[order[k]].minute - first), order[k]};
  for (const int shift : {0, 16}) {
    std::vector<std::size_t> start(65537, 0);
    for (const auto& [minute, i] : keyed)
      ++start[(minute >> shift & 0xFFFF) + 1];
    for (std::size_t k = 1; k < start.size(); ++k)
      start[k] += start[k - 1];
    for (const auto& entry : keyed)
      other[start[entry.first >> shift & 0xFFFF]++] = entry;
    keyed.swap(other);
  }
  for (std::size_t k = 0; k < keyed.size(); ++k)
    order[k] = keyed[k].second;
  return order;
}

void summaryParagraph(Html& h, const PageNight& n, const Stamps& stamps) {
  const RunTotals& t = n.totals;
  const auto [hourBest, hourFrom] = best(stamps.counted, 60);
  h.raw("<p id=\"summary\">").text(n.station);
  h.raw(" made ").num(t.rowsDone).raw(" QSO's, ").num(sumOfSix(t.qsosPerBand));
  h.raw(" of which counted, for a claimed score of ").num(t.score).raw(" with ");
  h.num(sumOfSix(t.newRegionsPerBand)).raw(" new regions");
  if (!n.countries.empty()) {
    h.raw(" and QSO's with ").num(static_cast<std::int64_t>(n.countries.size()));
    h.raw(n.countries.size() == 1 ? " country" : " countries");
  }
  if (hourBest > 0) {
    h.raw("; the best 60 minutes brought ").num(static_cast<std::int64_t>(hourBest));
    h.raw(" counted QSO's from ").text(timeOfStamp(n, hourFrom));
  }
  h.raw(".</p>\n");
}

void scoreSection(Html& h, const PageNight& n) {
  const RunTotals& t = n.totals;
  h.raw("<h2>Score</h2>\n<table id=\"score\">\n");
  row(h, {"Station", n.station}, 1);
  row(h, {"Category", n.category}, 1);
  row(h, {"Contest", n.contest}, 1);
  row(h, {"Claimed score", number(t.score)}, 1);
  row(h, {"Counted QSO's", number(sumOfSix(t.qsosPerBand))}, 1);
  row(h, {"Judged QSO's", number(t.rowsDone)}, 1);
  if (n.checked) {
    row(h, {"Checked score", number(n.checkedScore)}, 1);
    row(h, {"Claimed in the log", n.claimed}, 1);
  }
  h.raw("</table>\n<table id=\"bands\">\n");
  row(h, {"Band", "QSO's", "Points", "New regions"}, 4);
  for (const int band : {kBand160, kBand80}) {
    const int i = band - 1;
    row(h, {kBandTable[i].bandName, number(t.qsosPerBand[i]), number(t.pointsPerBand[i]),
            number(t.newRegionsPerBand[i])});
  }
  row(h, {"Total", number(sumOfSix(t.qsosPerBand)), number(sumOfSix(t.pointsPerBand)),
          number(sumOfSix(t.newRegionsPerBand))});
  h.raw("</table>\n");
}

// A 10-minute bin of the rate chart that holds QSOs.
struct Bin {
  std::int64_t bin = 0;  // from the first hour's first minute
  std::array<int, 3> counted{};
  int refused = 0;
  std::uint32_t firstRefused = 0;  // the QSO a mark links to
};

// The bins of the QSOs in `order` over the hours from `first`.
std::vector<Bin> binsOf(const PageNight& n, const std::vector<std::uint32_t>& order,
                        std::int64_t first) {
  std::vector<Bin> bins;
  for (const std::uint32_t i : order) {
    const PageQso& q = n.qsos[i];
    const std::int64_t bin = (q.minute - first * 60) / 10;
    if (bins.empty() || bins.back().bin != bin) bins.push_back(Bin{bin, {}, 0, 0});
    Bin& b = bins.back();
    if (counted(n, q) && !q.removed) {
      ++b.counted[static_cast<std::size_t>(groupOf(q.band))];
    } else if (b.refused++ == 0) {
      b.firstRefused = i;
    }
  }
  return bins;
}

// The geometry of the rate chart: a margin for the axis labels on the left
// and below, the legend below them, the periods' names above.
constexpr double kLeft = 40, kAbove = 30, kPlotW = 680, kPlotH = 200, kBelow = 34;
constexpr double kChartW = kLeft + kPlotW + 10, kChartH = kAbove + kPlotH + kBelow;

void svgOpen(Html& h, const char* id, double width, double height) {
  h.raw("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"").raw(id).raw("\" viewBox=\"0 0 ");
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

// The contest's periods behind the bars over `hours` hours from `first`,
// each named above the plot where there is room for its name.
void periodBands(Html& h, std::int64_t first, std::int64_t hours, double binW) {
  for (std::int64_t hour = first; hour < first + hours; ++hour) {
    const std::int64_t clock = hour - floorDiv(hour, 24) * 24;
    if (clock != 17 && clock != 19 && clock != 21) continue;
    const double x = kLeft + static_cast<double>((hour - first) * 6) * binW;
    const double w =
        static_cast<double>(std::min<std::int64_t>(12, (first + hours - hour) * 6)) * binW;
    rect(h, x, kAbove, w, kPlotH, "#f1efe4");
    const char* name = clock == 17 ? "1: PH" : clock == 19 ? "2" : "3: CW";
    if (w >= 30) label(h, x + w / 2, kAbove - 4, "middle", name);
  }
}

// The bars of `bins`, stacked by band group, a mark above a bin with QSOs
// that did not count linking to the first of them.
void bars(Html& h, const std::vector<Bin>& bins, int top, double binW) {
  for (const Bin& b : bins) {
    double y = kAbove + kPlotH;
    const double x = kLeft + static_cast<double>(b.bin) * binW;
    for (std::size_t g = 0; g < 3; ++g) {
      if (b.counted[g] == 0) continue;
      const double barH = kPlotH * b.counted[g] / top;
      y -= barH;
      rect(h, x, y, std::max(binW - 0.5, 0.5), barH, kGroupFills[g]);
      h.raw("\n");
    }
    if (b.refused == 0) continue;
    h.raw("<a href=\"#q").num(b.firstRefused + 1).raw("\"><circle cx=\"").coord(x + binW / 2);
    h.raw("\" cy=\"")
        .coord(std::max(y - 5, kAbove + 3))
        .raw("\" r=\"2.5\" fill=\"#c0392b\"><title>");
    h.num(b.refused).raw(" QSO's that did not count</title></circle></a>\n");
  }
}

// The axes, the hours below (as many as fit) and the legend under them.
void chartFrame(Html& h, std::int64_t first, std::int64_t hours, int top, double binW) {
  h.raw("<path d=\"M").coord(kLeft).raw(" ").coord(kAbove).raw("V").coord(kAbove + kPlotH).raw("H");
  h.coord(kLeft + kPlotW).raw("\" fill=\"none\" stroke=\"#111\"/>\n");
  label(h, kLeft - 4, kAbove + 10, "end", number(top));
  label(h, kLeft - 4, kAbove + kPlotH, "end", "0");
  const std::int64_t every = std::max<std::int64_t>(1, (hours * 40 + 679) / 680);
  for (std::int64_t hour = first; hour < first + hours; hour += every) {
    const double x = kLeft + static_cast<double>((hour - first) * 6) * binW;
    label(h, x, kAbove + kPlotH + 13, "start", two(hour - floorDiv(hour, 24) * 24) + ":00");
  }
  double x = kLeft + kPlotW - 330;
  const double y = kAbove + kPlotH + 20;
  for (std::size_t g = 0; g < 3; ++g) {
    rect(h, x, y, 10, 10, kGroupFills[g]);
    label(h, x + 14, y + 9, "start", kGroupNames[g]);
    x += 90;
  }
  h.raw("<circle cx=\"")
      .coord(x + 5)
      .raw("\" cy=\"")
      .coord(y + 5)
      .raw("\" r=\"3\" fill=\"#c0392b\"/>");
  label(h, x + 12, y + 9, "start", "not counted");
}

// The chart of 10-minute bins over `hours` clock hours from `first` (an
// absolute hour): counted QSOs stacked by band group, the contest's periods
// behind them, and a mark over each bin with QSOs that did not count.
void rateChart(Html& h, const PageNight& n, const std::vector<std::uint32_t>& order,
               std::int64_t first, std::int64_t hours) {
  const std::vector<Bin> bins = binsOf(n, order, first);
  int top = 1;
  for (const Bin& b : bins)
    top = std::max(top, b.counted[0] + b.counted[1] + b.counted[2]);
  const double binW = kPlotW / static_cast<double>(hours * 6);
  svgOpen(h, "rate-chart", kChartW, kChartH);
  periodBands(h, first, hours, binW);
  bars(h, bins, top, binW);
  chartFrame(h, first, hours, top, binW);
  h.raw("</svg>\n");
}

struct Counts {
  std::int64_t judged = 0, counted = 0, points = 0;
};

// "yyyy-mm-dd hh:00" of an absolute hour; the year as it comes, in four
// digits at least.
struct HourLabel {
  char text[40];
  std::size_t size;
  std::string_view view() const { return std::string_view(text, size); }
};
HourLabel hourLabel(std::int64_t hour) {
  HourLabel out;
  char* const label = out.text;
  const std::int64_t days = floorDiv(hour, 24);
  const CivilDay day = civilFromDays(days);
  char* at = label;
  if (day.year >= 0 && day.year <= 9999) {
    for (const std::int64_t unit : {1000, 100, 10, 1})
      *at++ = static_cast<char>('0' + day.year / unit % 10);
  } else {
    at = std::to_chars(at, label + 20, day.year).ptr;
  }
  const auto pair = [&at](std::int64_t n) {
    *at++ = static_cast<char>('0' + n / 10);
    *at++ = static_cast<char>('0' + n % 10);
  };
  *at++ = '-';
  pair(day.month);
  *at++ = '-';
  pair(day.day);
  *at++ = ' ';
  pair(hour - days * 24);
  for (const char c : std::string_view(":00"))
    *at++ = c;
  out.size = static_cast<std::size_t>(at - label);
  return out;
}

// One row of the rates table: `label` and the counts of each band group.
void ratesRow(Html& h, std::string_view label, const std::array<Counts, 3>& counts) {
  h.raw("<tr><th>").text(label).raw("</th>");
  for (const Counts& c : counts) {
    h.raw("<td>").num(c.judged).raw("</td><td>").num(c.counted).raw("</td><td>");
    h.num(c.points).raw("</td>");
  }
  h.raw("</tr>\n");
}

// A row per clock hour from the first QSO's to the last's, every hour
// between as well.
void ratesTable(Html& h, const PageNight& n, const std::vector<std::uint32_t>& order) {
  h.raw("<div class=\"wide\"><table id=\"rates\">\n");
  row(h,
      {"Hour", "160 m judged", "160 m counted", "160 m points", "80 m judged", "80 m counted",
       "80 m points", "other judged", "other counted", "other points"},
      10);
  std::array<Counts, 3> total{};
  std::size_t next = 0;
  const std::int64_t first = order.empty() ? 0 : floorDiv(n.qsos[order.front()].minute, 60);
  const std::int64_t last = order.empty() ? -1 : floorDiv(n.qsos[order.back()].minute, 60);
  for (std::int64_t hour = first; hour <= last; ++hour) {
    std::array<Counts, 3> counts{};
    for (; next < order.size() && floorDiv(n.qsos[order[next]].minute, 60) == hour; ++next) {
      const PageQso& q = n.qsos[order[next]];
      Counts& c = counts[static_cast<std::size_t>(groupOf(q.band))];
      ++c.judged;
      c.counted += counted(n, q) ? 1 : 0;
      c.points += q.pointsSum;
    }
    for (std::size_t g = 0; g < 3; ++g) {
      total[g].judged += counts[g].judged;
      total[g].counted += counts[g].counted;
      total[g].points += counts[g].points;
    }
    ratesRow(h, hourLabel(hour).view(), counts);
  }
  ratesRow(h, "Total", total);
  h.raw("</table></div>\n");
}

// The rates' chart of the QSOs in time `order`, none for no QSOs.
void ratesChart(Html& h, const PageNight& n, const std::vector<std::uint32_t>& order) {
  if (order.empty()) return;
  const std::int64_t first = floorDiv(n.qsos[order.front()].minute, 60);
  const std::int64_t last = floorDiv(n.qsos[order.back()].minute, 60);
  h.raw("<div class=\"wide\">\n");
  rateChart(h, n, order, first, last - first + 1);
  h.raw("</div>\n");
}

void ratesSection(Html& h, const PageNight& n) {
  h.raw("<h2>Rates</h2>\n");
  const std::vector<std::uint32_t> order = inTimeOrder(n);
  ratesTable(h, n, order);
  ratesChart(h, n, order);
}

void bestSection(Html& h, const PageNight& n, const Stamps& stamps) {
  h.raw("<h2>Best minutes</h2>\n<table id=\"best\">\n");
  row(h, {"Window", "Judged QSO's", "From", "Counted QSO's", "From"}, 5);
  for (const int minutes : {10, 60}) {
    const auto [j, jFrom] = best(stamps.judged, minutes);
    const auto [c, cFrom] = best(stamps.counted, minutes);
    row(h,
        {number(minutes) + " minutes", number(static_cast<std::int64_t>(j)),
         j == 0 ? "" : timeOfStamp(n, jFrom), number(static_cast<std::int64_t>(c)),
         c == 0 ? "" : timeOfStamp(n, cFrom)},
        1);
  }
  h.raw("</table>\n");
}

void regionsTable(Html& h, const PageNight& n) {
  h.raw("<h2>Regions and countries</h2>\n<table id=\"regions\">\n");
  row(h, {"Region", "Country", "Band", "Mode", "Period", "QSO"}, 6);
  for (std::size_t i = 0; i < n.qsos.size(); ++i) {
    const PageQso& q = n.qsos[i];
    if (q.regionPoints == 0) continue;
    h.raw("<tr><td class=\"l\">").text(pageTextOf(n, q, kPageReceivedCode));
    h.raw("</td><td class=\"l\">").text(n.countries[q.country].prefix);
    h.raw("</td><td>").text(bandNameOf(q)).raw("</td><td>").text(pageTextOf(n, q, kPageMode));
    h.raw("</td><td>").text(std::string_view(&q.period, 1));
    h.raw("</td><td class=\"l\"><a href=\"#q").num(static_cast<std::int64_t>(i + 1)).raw("\">");
    h.text(pageTextOf(n, q, kPageTime)).raw(" ").text(pageTextOf(n, q, kPageCallsign));
    h.raw("</a></td></tr>\n");
  }
  h.raw("</table>\n");
}

// Where a country lies seen from the map's centre: its distance in
// kilometres along the earth (a sphere of 6371 km) and its bearing in
// degrees from north.
struct Seen {
  double km = 0, bearing = 0;
};
constexpr double kEarthRadius = 6371.0;
constexpr double kHalfRound = std::numbers::pi * kEarthRadius;  // to the antipode

Seen seenFrom(const CountryPlace& centre, const CountryPlace& p) {
  constexpr double kRadian = std::numbers::pi / 180;
  const double f0 = centre.latitude * kRadian, f = p.latitude * kRadian;
  const double dl = (p.longitude - centre.longitude) * kRadian;
  const double c = std::acos(std::clamp(
      std::sin(f0) * std::sin(f) + std::cos(f0) * std::cos(f) * std::cos(dl), -1.0, 1.0));
  const double theta =
      std::atan2(std::sin(dl) * std::cos(f),
                 std::cos(f0) * std::sin(f) - std::sin(f0) * std::cos(f) * std::cos(dl));
  // The centre itself has no bearing: north.
  if (c < 1e-12) return {0, 0};
  return {c * kEarthRadius, std::fmod(theta / kRadian + 360.0, 360.0)};
}

// The map's centre: the station's own country, or the first country worked
// that has a place.
CountryPlace mapCentre(const PageNight& n) {
  if (n.home.known) return n.home;
  for (const PageCountry& c : n.countries) {
    if (c.place.known) return c.place;
  }
  return {};
}

// The countries by their prefixes, as the table lists them.
std::vector<std::uint32_t> countriesInOrder(const PageNight& n) {
  std::vector<std::uint32_t> order(n.countries.size());
  for (std::uint32_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::sort(order.begin(), order.end(), [&n](std::uint32_t a, std::uint32_t b) {
    return n.countries[a].prefix < n.countries[b].prefix;
  });
  return order;
}

// "51.00 N": the degrees of a latitude or longitude and their side.
void degrees(Html& h, double value, std::string_view positive, std::string_view negative) {
  h.coord(std::fabs(value)).raw(" ").raw(value < 0 ? negative : positive);
}

void countriesTable(Html& h, const PageNight& n, const std::vector<std::uint32_t>& order) {
  const CountryPlace centre = mapCentre(n);
  h.raw("<table id=\"countries\">\n");
  row(h, {"Country", "QSO's", "Latitude", "Longitude", "Distance km", "Bearing"}, 6);
  for (const std::uint32_t i : order) {
    const PageCountry& c = n.countries[i];
    h.raw("<tr id=\"c").num(i + 1).raw("\">");
    if (!c.place.known) {
      h.raw("<td class=\"l\">").text(c.prefix).raw("</td><td>").num(c.qsos);
      h.raw("</td><td></td><td></td><td></td><td></td></tr>\n");
      continue;
    }
    const Seen s = seenFrom(centre, c.place);
    h.raw("<td class=\"l\">").text(c.prefix).raw("</td><td>").num(c.qsos).raw("</td><td>");
    degrees(h, c.place.latitude, "N", "S");
    h.raw("</td><td>");
    degrees(h, c.place.longitude, "E", "W");
    h.raw("</td><td>");
    h.num(std::llround(s.km)).raw("</td><td>").num(std::llround(s.bearing) % 360);
    h.raw("</td></tr>\n");
  }
  h.raw("</table>\n");
}

// The map's geometry: a disk around the centre, as far out as the farthest
// country (the whole earth at most).
constexpr double kMapW = 420, kMapH = 460, kMapX = 210, kMapY = 230, kMapR = 190;

// The distance the map's rim stands for and that of its rings: four rings
// to the first rim past the farthest country with a margin (so that no dot
// lies on it), or the whole earth with a ring every 5000 km.
struct Reach {
  double rim, ring;
};
Reach mapReach(const PageNight& n, const CountryPlace& centre) {
  double farthest = 0;
  for (const PageCountry& c : n.countries) {
    if (c.place.known) farthest = std::max(farthest, seenFrom(centre, c.place).km);
  }
  for (const double ring : {125.0, 250.0, 500.0, 1000.0, 2000.0, 3000.0, 4000.0}) {
    if (farthest * 1.1 <= 4 * ring) return {4 * ring, ring};
  }
  return {kHalfRound, 5000};
}

// A text's box on the map, as wide as its characters could be at the map's
// font size, for keeping labels apart.
struct Box {
  double left, top, right, bottom;
  bool meets(const Box& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};
Box boxOf(double x, double baseline, std::size_t characters) {
  return {x - 1, baseline - 11, x + 8.0 * static_cast<double>(characters) + 1, baseline + 3};
}

// A text at `x`, `baseline` whose box meets none of `taken`, which then takes
// it; false, and nothing written, when it would meet one or leave the map.
bool labelApart(Html& h, std::vector<Box>& taken, double x, double baseline,
                std::string_view text) {
  const Box box = boxOf(x, baseline, text.size());
  if (box.left < 0 || box.right > kMapW || box.top < 0 || box.bottom > kMapH) return false;
  for (const Box& other : taken) {
    if (box.meets(other)) return false;
  }
  taken.push_back(box);
  label(h, x, baseline, "start", text);
  return true;
}

// The rim and three rings between it and the centre, each named by its
// distance.
void mapRings(Html& h, const Reach& reach, std::vector<Box>& taken) {
  h.raw("<circle cx=\"").coord(kMapX).raw("\" cy=\"").coord(kMapY).raw("\" r=\"").coord(kMapR);
  h.raw("\" fill=\"#eef3f8\" stroke=\"#6b6b6b\"/>\n");
  for (double km = reach.ring; km < reach.rim - 1; km += reach.ring) {
    const double r = kMapR * km / reach.rim;
    h.raw("<circle cx=\"").coord(kMapX).raw("\" cy=\"").coord(kMapY).raw("\" r=\"").coord(r);
    h.raw("\" fill=\"none\" stroke=\"#a9a9a9\" stroke-dasharray=\"3 3\"/>\n");
    labelApart(h, taken, kMapX + 3, kMapY - r - 3, number(std::llround(km)) + " km");
  }
  labelApart(h, taken, kMapX + 3, kMapY - kMapR - 3, number(std::llround(reach.rim)) + " km");
}

// The dot of a country, its area by its QSOs, linking to its row.
void countryDot(Html& h, const PageCountry& c, std::uint32_t index, double x, double y, double r) {
  h.raw("<a href=\"#c").num(index + 1).raw("\"><circle cx=\"").coord(x).raw("\" cy=\"").coord(y);
  h.raw("\" r=\"").coord(r).raw("\" fill=\"#1b3a5c\" fill-opacity=\"0.75\"><title>");
  h.text(c.prefix).raw(": ").num(c.qsos).raw(" QSO's</title></circle></a>\n");
}

// A map of the worked countries: a dot per country at its place, its area
// by its QSOs, around the map's centre (azimuthal equidistant), each named
// where its name has room, the countries of most QSOs first.
void countryMap(Html& h, const PageNight& n, const std::vector<std::uint32_t>& order) {
  const CountryPlace centre = mapCentre(n);
  if (!centre.known) return;
  std::int64_t most = 1;
  for (const PageCountry& c : n.countries)
    most = std::max(most, c.qsos);
  const Reach reach = mapReach(n, centre);
  std::vector<Box> taken;
  svgOpen(h, "country-map", kMapW, kMapH);
  labelApart(h, taken, 10, 16, "North up, distances from the centre");
  mapRings(h, reach, taken);
  rect(h, kMapX - 4, kMapY - 4, 8, 8, "#c0392b");
  h.raw("\n");
  taken.push_back({kMapX - 5, kMapY - 5, kMapX + 5, kMapY + 5});
  h.raw("<circle cx=\"16\" cy=\"").coord(kMapH - 16).raw("\" r=\"5\" fill=\"#1b3a5c\"/>");
  labelApart(h, taken, 26, kMapH - 12, "a country, its area by its QSO's");
  rect(h, 276, kMapH - 20, 8, 8, "#c0392b");
  labelApart(h, taken, 290, kMapH - 12, n.home.known ? "your country" : "the first worked");
  std::vector<std::uint32_t> byQsos = order;
  std::stable_sort(byQsos.begin(), byQsos.end(), [&n](std::uint32_t a, std::uint32_t b) {
    return n.countries[a].qsos > n.countries[b].qsos;
  });
  for (const std::uint32_t i : byQsos) {
    const PageCountry& c = n.countries[i];
    if (!c.place.known) continue;
    const Seen s = seenFrom(centre, c.place);
    constexpr double kRadian = std::numbers::pi / 180;
    const double out = kMapR * s.km / reach.rim;
    const double x = kMapX + out * std::sin(s.bearing * kRadian);
    const double y = kMapY - out * std::cos(s.bearing * kRadian);
    const double r = 2 + 8 * std::sqrt(static_cast<double>(c.qsos) / static_cast<double>(most));
    countryDot(h, c, i, x, y, r);
    if (!labelApart(h, taken, x + r + 2, y + 4, c.prefix))
      labelApart(h, taken, x - r - 2 - 8.0 * static_cast<double>(c.prefix.size()), y + 4, c.prefix);
  }
  h.raw("</svg>\n");
}

void countriesSection(Html& h, const PageNight& n) {
  const std::vector<std::uint32_t> order = countriesInOrder(n);
  countriesTable(h, n, order);
  h.raw("<div class=\"wide\">\n");
  countryMap(h, n, order);
  h.raw("</div>\n");
}

// A row of the QSOs' table, an anchor the charts and tables link to.
void qsoRow(Html& h, const PageNight& n, std::size_t i) {
  const PageQso& q = n.qsos[i];
  // The row's number, made once and written twice.
  char number[24];
  const std::string_view digits(
      number,
      static_cast<std::size_t>(std::to_chars(number, number + sizeof number, i + 1).ptr - number));
  h.raw("<tr id=\"q").raw(digits).raw("\"><td>").raw(digits).raw("</td><td>");
  h.text(bandNameOf(q)).raw("</td><td>").text(pageTextOf(n, q, kPageTime)).raw("</td><td>");
  h.text(pageTextOf(n, q, kPageCallsign)).raw("</td><td>").text(pageTextOf(n, q, kPageSent));
  h.raw("</td><td>").text(pageTextOf(n, q, kPageReceived)).raw("</td><td>").num(q.qsoPoints);
  h.raw("</td><td>").num(q.regionPoints).raw("</td><td>").num(q.pointsSum).raw("</td><td>");
  h.text(pageTextOf(n, q, kPageRemark));
  if (n.checked) h.raw("</td><td>").text(pageTextOf(n, q, kPageVerdict));
  h.raw("</td></tr>\n");
}

void qsosHead(Html& h, const PageNight& n) {
  h.raw("<h2>QSO's</h2>\n<div class=\"wide\"><table id=\"qsos\">\n<tr>");
  for (const char* head : {"No.", "Band", "Time", "Callsign", "TX", "RX", "QSO", "Reg", "Sum",
                           "Remark", n.checked ? "Verdict" : ""}) {
    if (*head != '\0') h.raw("<th>").raw(head).raw("</th>");
  }
  h.raw("</tr>\n");
}

void qsosSection(Html& h, const PageNight& n) {
  qsosHead(h, n);
  for (std::size_t i = 0; i < n.qsos.size(); ++i)
    qsoRow(h, n, i);
  h.raw("</table></div>\n");
}

// A part of the page made apart into `out` by `make`.
void makePart(std::string& out, const std::function<void(Html&)>& make) {
  out.clear();
  const std::function<void(std::string_view)> write = [&out](std::string_view piece) {
    out.append(piece);
  };
  Html part{write};
  make(part);
  part.finish();
}

// The QSOs' rows are made apart in parts of this many.
constexpr std::size_t kRowsOfPart = 4096;

// The parts of the QSOs' rows.
std::size_t rowPartsOf(const PageNight& n) {
  return (n.qsos.size() + kRowsOfPart - 1) / kRowsOfPart;
}

// The rows of the QSOs' part `part`, made apart into `out`.
void rowsPart(std::string& out, const PageNight& n, std::size_t part) {
  const std::size_t from = part * kRowsOfPart;
  makePart(out, [&](Html& p) {
    for (std::size_t q = from; q < std::min(n.qsos.size(), from + kRowsOfPart); ++q)
      qsoRow(p, n, q);
  });
}

// The QSOs' table, its rows made in groups of parts on up to `threads`
// threads, so that only a group of them is in memory at once; the first
// group, `rows`, made already.
void qsosInParts(Html& h, const PageNight& n, unsigned threads, std::vector<std::string>& rows) {
  qsosHead(h, n);
  const std::size_t rowParts = rowPartsOf(n);
  const std::size_t group = rows.size();
  for (std::size_t first = 0; first < rowParts; first += group) {
    const std::size_t made = std::min(group, rowParts - first);
    if (first > 0)
      inParallel(made, threads, [&](std::size_t i) { rowsPart(rows[i], n, first + i); });
    for (std::size_t i = 0; i < made; ++i)
      h.raw(rows[i]);
  }
  h.raw("</table></div>\n");
}

// The sections after the head made on up to `threads` threads, each apart,
// with the first group of the QSOs' rows, then handed on in their order, and
// the rest of the QSOs' table in parts.
void sectionsAtOnce(Html& h, const PageNight& n, unsigned threads) {
  std::string parts[6];
  const std::function<void(std::size_t)> sections = [&](std::size_t i) {
    switch (i) {
      case 0: {
        const Stamps stamps = stampsOf(n);
        makePart(parts[0], [&](Html& p) {
          summaryParagraph(p, n, stamps);
          scoreSection(p, n);
        });
        makePart(parts[3], [&](Html& p) { bestSection(p, n, stamps); });
        break;
      }
      case 1:
      case 2: {
        // The rates' table and chart apart, each from the QSOs in time order.
        const std::vector<std::uint32_t> order = inTimeOrder(n);
        if (i == 1) {
          makePart(parts[1], [&](Html& p) {
            p.raw("<h2>Rates</h2>\n");
            ratesTable(p, n, order);
          });
        } else {
          makePart(parts[2], [&](Html& p) { ratesChart(p, n, order); });
        }
        break;
      }
      case 3:
        makePart(parts[4], [&](Html& p) { regionsTable(p, n); });
        break;
      default:
        makePart(parts[5], [&](Html& p) { countriesSection(p, n); });
        break;
    }
  };
  constexpr std::size_t kSections = 5;
  std::vector<std::string> rows(std::min(2 * static_cast<std::size_t>(threads), rowPartsOf(n)));
  inParallel(kSections + rows.size(), threads, [&](std::size_t i) {
    if (i < kSections) return sections(i);
    rowsPart(rows[i - kSections], n, i - kSections);
  });
  for (std::string& part : parts) {
    h.raw(part);
    std::string().swap(part);
  }
  qsosInParts(h, n, threads, rows);
}

// The index of `country` in the night's countries, added when it is new.
std::uint32_t countryIndexOf(PageNight& night, const PageCountryOf& country) {
  const bool keyed = country.key < (1u << 20);
  if (keyed && country.key < night.countryOfKey.size() && night.countryOfKey[country.key] != 0)
    return night.countryOfKey[country.key] - 1;
  auto it = night.countryIndex.find(country.prefix);
  if (it == night.countryIndex.end()) {
    const auto index = static_cast<std::uint32_t>(night.countries.size());
    it = night.countryIndex.emplace(std::string(country.prefix), index).first;
    night.countries.push_back(
        PageCountry{std::string(country.prefix), country.place, 0, country.key});
  }
  if (keyed) {
    if (country.key >= night.countryOfKey.size()) night.countryOfKey.resize(country.key + 1, 0);
    night.countryOfKey[country.key] = it->second + 1;
  }
  return it->second;
}

void finishPageQso(PageNight& night, PageQso& q, const PageCountryOf& country) {
  q.country = countryIndexOf(night, country);
  ++night.countries[q.country].qsos;
  night.qsos.push_back(q);
}

}  // namespace

void addPageQso(PageNight& night, PageQso q, const std::string_view (&texts)[kPageTexts],
                const PageCountryOf& country) {
  q.texts = night.texts.size();
  std::size_t length = 0;
  for (int i = 0; i < kPageTexts; ++i) {
    length += std::min<std::size_t>(texts[i].size(), kMaxText);
    q.ends[i] = static_cast<std::uint16_t>(length);
  }
  night.texts.resize(q.texts + length);
  char* at = night.texts.data() + q.texts;
  for (int i = 0; i < kPageTexts; ++i) {
    const std::size_t n = std::min<std::size_t>(texts[i].size(), kMaxText);
    if (n > 0) std::memcpy(at, texts[i].data(), n);
    at += n;
  }
  finishPageQso(night, q, country);
}

void addJudgedQso(PageNight& night, const QsoFields& q, const Verdict& v,
                  const PageCountryOf& country, std::string_view verdict, bool removed) {
  PageQso p;
  p.band = static_cast<std::uint8_t>(v.band);
  p.stamp = minuteStampOf(q.dateTime);
  // The QSOs of a night share a day, whose days from 1970 are found once.
  if (q.date.view() != night.lastDate || night.qsos.empty()) {
    night.lastDate = q.date.view();
    night.lastDay = daysOfDate(q.date.view());
  }
  const std::optional<int> minute = minuteOfDay(q.time.view());
  p.hasHour = night.lastDay.has_value() && minute.has_value();
  p.minute = p.hasHour ? *night.lastDay * 1440 + *minute : 0;
  p.period = periodOfHour(subview(q.dateTime, 12, 2));
  p.qsoPoints = v.qsoPoints;
  p.regionPoints = v.regionPoints;
  p.pointsSum = v.pointsSum;
  p.removed = removed;
  // The exchanges as the summary joins them: code and number, 255 bytes at
  // most; made here rather than as two short texts of 256 bytes each.
  char sent[2 * kMaxText], received[2 * kMaxText];
  const auto joined = [](char* out, const ShortText& a, const ShortText& b) {
    std::memcpy(out, a.view().data(), a.view().size());
    std::memcpy(out + a.view().size(), b.view().data(), b.view().size());
    return std::string_view(out,
                            std::min<std::size_t>(a.view().size() + b.view().size(), kMaxText));
  };
  const std::string_view texts[kPageTexts] = {q.date.view(),
                                              q.time.view(),
                                              withoutTrailingBlanks(q.callsign.view()),
                                              q.mode.view(),
                                              joined(sent, q.txCode, q.txNumber),
                                              joined(received, q.rxCode, q.rxNumber),
                                              q.rxCode.view(),
                                              remarkText(v.remark).view(),
                                              verdict};
  addPageQso(night, p, texts, country);
}

void clearPageQsos(PageNight& night) {
  night.qsos.clear();
  night.texts.clear();
  night.countries.clear();
  night.countryIndex.clear();
  std::fill(night.countryOfKey.begin(), night.countryOfKey.end(), 0);
  night.lastDate.clear();
  night.lastDay.reset();
}

void addPageQsos(PageNight& night, const PageNight& part) {
  // The part's countries in the order it first worked them, which is their
  // order after the night's own; each found by its key, else its prefix.
  std::vector<std::uint32_t> index(part.countries.size());
  for (std::size_t c = 0; c < part.countries.size(); ++c) {
    const PageCountry& country = part.countries[c];
    index[c] = countryIndexOf(night, {country.prefix, country.place, country.key});
    night.countries[index[c]].qsos += country.qsos;
  }
  const std::uint64_t base = night.texts.size();
  night.texts.append(part.texts);
  for (PageQso q : part.qsos) {
    q.texts += base;
    q.country = index[q.country];
    night.qsos.push_back(q);
  }
}

std::string pageText(std::string_view s) {
  std::string out;
  makePart(out, [&](Html& h) { h.text(s); });
  return out;
}

void writePageOf(const PageNight& n, const std::function<void(std::string_view)>& write,
                 unsigned threads) {
  Html h{write};
  h.raw(
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>");
  h.text(n.station).raw(" - the night at a glance</title>\n<style>").raw(kStyle);
  h.raw("</style>\n</head>\n<body>\n<h1>").text(n.station);
  if (!n.contest.empty()) h.raw(" - ").text(n.contest);
  h.raw("</h1>\n");
  if (threads > 1 && n.qsos.size() >= 2 * kRowsOfPart) {
    sectionsAtOnce(h, n, threads);
  } else {
    // The night in a paragraph, ready to copy into a club report.
    const Stamps stamps = stampsOf(n);
    summaryParagraph(h, n, stamps);
    scoreSection(h, n);
    ratesSection(h, n);
    bestSection(h, n, stamps);
    regionsTable(h, n);
    countriesSection(h, n);
    qsosSection(h, n);
  }
  h.raw("</body>\n</html>\n");
  h.finish();
}

std::string pageOf(const PageNight& night, unsigned threads) {
  std::string page;
  writePageOf(
      night, [&page](std::string_view piece) { page.append(piece); }, threads);
  return page;
}

}  // namespace qv
