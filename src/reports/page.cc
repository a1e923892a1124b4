#include "reports/page.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string_view>

#include "base/ascii.h"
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

std::string number(std::int64_t n) {
  return std::to_string(n);
}

// Two digits, for times.
std::string two(std::int64_t n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", static_cast<int>(n));
  return text;
}

struct Html {
  std::string bytes;
  Html& raw(std::string_view s) {
    bytes.append(s);
    return *this;
  }
  Html& text(std::string_view s) {
    bytes.append(pageText(s));
    return *this;
  }
  Html& num(std::int64_t n) { return raw(number(n)); }
};

// A table row of cells; the first `headers` cells are header cells.
void row(Html& h, const std::vector<std::string>& cells, int headers = 0) {
  h.raw("<tr>");
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const bool head = static_cast<int>(i) < headers;
    h.raw(head ? "<th>" : "<td>").text(cells[i]).raw(head ? "</th>" : "</td>");
  }
  h.raw("</tr>\n");
}

const char* kStyle =
    "body{font-family:sans-serif;margin:1em auto;max-width:60em;padding:0 1em;color:#111}"
    "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em}"
    "table{border-collapse:collapse;margin:.5em 0}"
    "th,td{border:1px solid #999;padding:.15em .5em;text-align:right}"
    "th{background:#eee}td.l,th.l{text-align:left}"
    ".wide{overflow-x:auto}svg{max-width:100%;height:auto}"
    "@media print{body{max-width:none}h2{break-after:avoid}}";

// The band group of the charts and rates: 160 m, 80 m, or any other.
int groupOf(int band) {
  return band == kBand160 ? 0 : band == kBand80 ? 1 : 2;
}
constexpr const char* kGroupNames[3] = {"160 m", "80 m", "other bands"};
// Fills that differ in greyscale too: dark, light, middle.
constexpr const char* kGroupFills[3] = {"#1b3a5c", "#a9cbe8", "#6b6b6b"};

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
    row(h, {std::string(kBandTable[i].bandName), number(t.qsosPerBand[i]),
            number(t.pointsPerBand[i]), number(t.newRegionsPerBand[i])});
  }
  row(h, {"Total", number(sumOfSix(t.qsosPerBand)), number(sumOfSix(t.pointsPerBand)),
          number(sumOfSix(t.newRegionsPerBand))});
  h.raw("</table>\n");
}

// The chart of 10-minute bins over `hours` clock hours from `first` (an
// absolute hour): counted QSOs stacked by band group, the contest's periods
// behind them, and a mark over each bin with QSOs that did not count.
void rateChart(Html& h, const PageNight& n, std::int64_t first, std::int64_t hours) {
  const std::int64_t bins = hours * 6;
  std::vector<std::array<int, 3>> counted(static_cast<std::size_t>(bins), {0, 0, 0});
  std::vector<int> refused(static_cast<std::size_t>(bins), 0);
  for (const PageQso& q : n.qsos) {
    if (!q.hasHour) continue;
    const std::int64_t bin = (q.minute - first * 60) / 10;
    if (bin < 0 || bin >= bins) continue;
    if (q.remark.empty() && !q.removed) {
      ++counted[static_cast<std::size_t>(bin)][static_cast<std::size_t>(groupOf(q.band))];
    } else {
      ++refused[static_cast<std::size_t>(bin)];
    }
  }
  int top = 1;
  for (const auto& c : counted)
    top = std::max(top, c[0] + c[1] + c[2]);
  // The box: a margin for the axis labels on the left and below, the legend
  // above.
  const double left = 40, right = 10, above = 30, below = 30, plotW = 680, plotH = 200;
  const double width = left + plotW + right, height = above + plotH + below;
  const double binW = plotW / static_cast<double>(bins);
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"rate-chart\" viewBox=\"0 0 %.0f "
                "%.0f\" width=\"%.0f\" height=\"%.0f\" font-size=\"11\">\n",
                width, height, width, height);
  h.raw(buf);
  // The periods, behind the bars, named above the plot.
  for (std::int64_t hour = first; hour < first + hours; ++hour) {
    const int clock = static_cast<int>(hour % 24);
    if (clock != 17 && clock != 19 && clock != 21) continue;
    const double x = left + static_cast<double>((hour - first) * 6) * binW;
    const double w = std::min(12.0, static_cast<double>(first + hours - hour) * 6) * binW;
    const char* name = clock == 17 ? "1: PH" : clock == 19 ? "2" : "3: CW";
    std::snprintf(buf, sizeof buf,
                  "<rect x=\"%.2f\" y=\"%.0f\" width=\"%.2f\" height=\"%.0f\" fill=\"#f1efe4\"/>"
                  "<text x=\"%.2f\" y=\"%.0f\" text-anchor=\"middle\">%s</text>\n",
                  x, above, w, plotH, x + w / 2, above - 4, w >= 30 ? name : "");
    h.raw(buf);
  }
  for (std::int64_t b = 0; b < bins; ++b) {
    double y = above + plotH;
    const auto& c = counted[static_cast<std::size_t>(b)];
    for (int g = 0; g < 3; ++g) {
      if (c[static_cast<std::size_t>(g)] == 0) continue;
      const double barH = plotH * c[static_cast<std::size_t>(g)] / top;
      y -= barH;
      std::snprintf(buf, sizeof buf,
                    "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"%s\"/>\n",
                    left + static_cast<double>(b) * binW, y, std::max(binW - 0.5, 0.5), barH,
                    kGroupFills[g]);
      h.raw(buf);
    }
    if (refused[static_cast<std::size_t>(b)] > 0) {
      const double x = left + (static_cast<double>(b) + 0.5) * binW;
      std::snprintf(buf, sizeof buf,
                    "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"2.5\" fill=\"#c0392b\"><title>%d "
                    "QSO's that did not count</title></circle>\n",
                    x, std::max(y - 5, above + 3), refused[static_cast<std::size_t>(b)]);
      h.raw(buf);
    }
  }
  // The axes: the counts on the left, the hours below (as many as fit).
  std::snprintf(buf, sizeof buf,
                "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"#111\"/>"
                "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"#111\"/>\n"
                "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">%d</text>"
                "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">0</text>\n",
                left, above, left, above + plotH, left, above + plotH, left + plotW, above + plotH,
                left - 4, above + 10, top, left - 4, above + plotH);
  h.raw(buf);
  const std::int64_t every = std::max<std::int64_t>(1, (hours * 40 + 679) / 680);
  for (std::int64_t hour = first; hour < first + hours; hour += every) {
    const double x = left + static_cast<double>((hour - first) * 6) * binW;
    std::snprintf(buf, sizeof buf, "<text x=\"%.2f\" y=\"%.0f\" text-anchor=\"start\">%s</text>\n",
                  x, above + plotH + 14, (two(hour % 24) + ":00").c_str());
    h.raw(buf);
  }
  // The legend, at the top right, one entry after another.
  double x = left + plotW - 330;
  for (int g = 0; g < 3; ++g) {
    std::snprintf(buf, sizeof buf,
                  "<rect x=\"%.0f\" y=\"%.0f\" width=\"10\" height=\"10\" fill=\"%s\"/>"
                  "<text x=\"%.0f\" y=\"%.0f\">%s</text>\n",
                  x, above + plotH + 18, kGroupFills[g], x + 14, above + plotH + 27,
                  kGroupNames[g]);
    h.raw(buf);
    x += 90;
  }
  std::snprintf(buf, sizeof buf,
                "<circle cx=\"%.0f\" cy=\"%.0f\" r=\"3\" fill=\"#c0392b\"/>"
                "<text x=\"%.0f\" y=\"%.0f\">not counted</text>\n</svg>\n",
                x + 5, above + plotH + 23, x + 12, above + plotH + 27);
  h.raw(buf);
}

void ratesSection(Html& h, const PageNight& n) {
  h.raw("<h2>Rates</h2>\n");
  std::int64_t first = 0, last = -1;
  for (const PageQso& q : n.qsos) {
    if (!q.hasHour) continue;
    const std::int64_t hour = q.minute / 60;
    if (last < first) {
      first = last = hour;
    } else {
      first = std::min(first, hour);
      last = std::max(last, hour);
    }
  }
  h.raw("<div class=\"wide\"><table id=\"rates\">\n");
  row(h,
      {"Hour", "160 m judged", "160 m counted", "160 m points", "80 m judged", "80 m counted",
       "80 m points", "other judged", "other counted", "other points"},
      10);
  struct Counts {
    std::int64_t judged = 0, counted = 0, points = 0;
  };
  std::map<std::int64_t, std::array<Counts, 3>> byHour;
  for (const PageQso& q : n.qsos) {
    if (!q.hasHour) continue;
    Counts& c = byHour[q.minute / 60][static_cast<std::size_t>(groupOf(q.band))];
    ++c.judged;
    c.counted += q.remark.empty() ? 1 : 0;
    c.points += q.pointsSum;
  }
  std::array<Counts, 3> total{};
  for (std::int64_t hour = first; hour <= last; ++hour) {
    const CivilDay day = civilFromDays(hour / 24);
    std::vector<std::string> cells = {number(day.year) + "-" + two(day.month) + "-" + two(day.day) +
                                      " " + two(hour % 24) + ":00"};
    const auto it = byHour.find(hour);
    for (int g = 0; g < 3; ++g) {
      const Counts c = it == byHour.end() ? Counts{} : it->second[static_cast<std::size_t>(g)];
      cells.push_back(number(c.judged));
      cells.push_back(number(c.counted));
      cells.push_back(number(c.points));
      total[static_cast<std::size_t>(g)].judged += c.judged;
      total[static_cast<std::size_t>(g)].counted += c.counted;
      total[static_cast<std::size_t>(g)].points += c.points;
    }
    row(h, cells, 1);
  }
  std::vector<std::string> cells = {"Total"};
  for (const Counts& c : total) {
    cells.push_back(number(c.judged));
    cells.push_back(number(c.counted));
    cells.push_back(number(c.points));
  }
  row(h, cells, 1);
  h.raw("</table></div>\n");
  if (last >= first) {
    h.raw("<div class=\"wide\">\n");
    rateChart(h, n, first, last - first + 1);
    h.raw("</div>\n");
  }
}

std::string timeOfStamp(const PageNight& n, std::int32_t stamp) {
  for (const PageQso& q : n.qsos) {
    if (q.stamp == stamp) return q.date + " " + q.time;
  }
  return "";
}

void bestSection(Html& h, const PageNight& n) {
  std::vector<std::int32_t> judged, counted;
  for (const PageQso& q : n.qsos) {
    judged.push_back(q.stamp);
    if (q.remark.empty()) counted.push_back(q.stamp);
  }
  std::sort(judged.begin(), judged.end());
  std::sort(counted.begin(), counted.end());
  h.raw("<h2>Best minutes</h2>\n<table id=\"best\">\n");
  row(h, {"Window", "Judged QSO's", "From", "Counted QSO's", "From"}, 5);
  for (const int minutes : {10, 60}) {
    const auto [j, jFrom] = best(judged, minutes);
    const auto [c, cFrom] = best(counted, minutes);
    row(h,
        {number(minutes) + " minutes", number(static_cast<std::int64_t>(j)),
         j == 0 ? "" : timeOfStamp(n, jFrom), number(static_cast<std::int64_t>(c)),
         c == 0 ? "" : timeOfStamp(n, cFrom)},
        1);
  }
  h.raw("</table>\n");
}

void regionsSection(Html& h, const PageNight& n) {
  h.raw("<h2>Regions and countries</h2>\n<table id=\"regions\">\n");
  row(h, {"Region", "Country", "Band", "Mode", "Period", "QSO"}, 6);
  std::map<std::string, std::int64_t> countries;
  for (std::size_t i = 0; i < n.qsos.size(); ++i) {
    const PageQso& q = n.qsos[i];
    ++countries[q.prefix];
    if (q.regionPoints == 0) continue;
    h.raw("<tr><td class=\"l\">").text(q.receivedCode).raw("</td><td class=\"l\">");
    h.text(q.prefix)
        .raw("</td><td>")
        .text(q.band >= 1 && q.band <= kBands ? kBandTable[q.band - 1].bandName : "");
    h.raw("</td><td>").text(q.mode).raw("</td><td>").text(std::string(1, q.period));
    h.raw("</td><td class=\"l\"><a href=\"#q").num(static_cast<std::int64_t>(i + 1)).raw("\">");
    h.text(q.time + " " + q.callsign).raw("</a></td></tr>\n");
  }
  h.raw("</table>\n<table id=\"countries\">\n");
  row(h, {"Country", "QSO's"}, 2);
  for (const auto& [prefix, count] : countries)
    row(h, {prefix, number(count)});
  h.raw("</table>\n");
}

void qsosSection(Html& h, const PageNight& n) {
  h.raw("<h2>QSO's</h2>\n<div class=\"wide\"><table id=\"qsos\">\n");
  std::vector<std::string> heads = {"No.", "Band", "Time", "Callsign", "TX",
                                    "RX",  "QSO",  "Reg",  "Sum",      "Remark"};
  if (n.checked) heads.push_back("Verdict");
  row(h, heads, static_cast<int>(heads.size()));
  for (std::size_t i = 0; i < n.qsos.size(); ++i) {
    const PageQso& q = n.qsos[i];
    h.raw("<tr id=\"q").num(static_cast<std::int64_t>(i + 1)).raw("\"><td>");
    h.num(static_cast<std::int64_t>(i + 1)).raw("</td><td>");
    h.text(q.band >= 1 && q.band <= kBands ? kBandTable[q.band - 1].bandName : "");
    h.raw("</td><td>").text(q.time).raw("</td><td class=\"l\">").text(q.callsign);
    h.raw("</td><td>").text(q.sent).raw("</td><td>").text(q.received).raw("</td><td>");
    h.num(q.qsoPoints).raw("</td><td>").num(q.regionPoints).raw("</td><td>").num(q.pointsSum);
    h.raw("</td><td class=\"l\">").text(q.remark);
    if (n.checked) h.raw("</td><td class=\"l\">").text(q.verdict);
    h.raw("</td></tr>\n");
  }
  h.raw("</table></div>\n");
}

}  // namespace

PageQso pageQsoOf(const QsoFields& q, const Verdict& v, const ShortText& prefix) {
  PageQso p;
  p.band = static_cast<std::uint8_t>(v.band);
  p.stamp = minuteStampOf(q.dateTime);
  p.date = q.date.str();
  p.time = q.time.str();
  const std::optional<std::int64_t> minute = absoluteMinuteOf(p.date, p.time);
  p.hasHour = minute.has_value();
  p.minute = minute.value_or(0);
  p.callsign = std::string(withoutTrailingBlanks(q.callsign.view()));
  p.mode = q.mode.str();
  p.sent = joinText(q.txCode, q.txNumber).str();
  p.received = joinText(q.rxCode, q.rxNumber).str();
  p.receivedCode = q.rxCode.str();
  p.prefix = prefix.str();
  p.period = periodOfHour(subview(q.dateTime, 12, 2));
  p.qsoPoints = v.qsoPoints;
  p.regionPoints = v.regionPoints;
  p.pointsSum = v.pointsSum;
  p.remark = std::string(remarkText(v.remark).view());
  return p;
}

std::string pageText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&#39;";
          break;
        default:
          out += c < 32 || c == 127 ? ' ' : static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const std::size_t n = utf8Length(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string pageOf(const PageNight& n) {
  Html h;
  // A QSO's row takes some 200 bytes: room for them at once.
  h.bytes.reserve(n.qsos.size() * 256 + 65536);
  h.raw(
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>");
  h.text(n.station).raw(" - the night at a glance</title>\n<style>").raw(kStyle);
  h.raw("</style>\n</head>\n<body>\n<h1>").text(n.station);
  if (!n.contest.empty()) h.raw(" - ").text(n.contest);
  h.raw("</h1>\n");
  // The night in a paragraph, ready to copy into a club report.
  const RunTotals& t = n.totals;
  std::vector<std::int32_t> counted;
  for (const PageQso& q : n.qsos) {
    if (q.remark.empty()) counted.push_back(q.stamp);
  }
  std::sort(counted.begin(), counted.end());
  const auto [hourBest, hourFrom] = best(counted, 60);
  h.raw("<p id=\"summary\">").text(n.station);
  h.raw(" made ").num(t.rowsDone).raw(" QSO's, ").num(sumOfSix(t.qsosPerBand));
  h.raw(" of which counted, for a claimed score of ").num(t.score).raw(" with ");
  h.num(sumOfSix(t.newRegionsPerBand)).raw(" new regions");
  if (hourBest > 0) {
    h.raw("; the best 60 minutes brought ").num(static_cast<std::int64_t>(hourBest));
    h.raw(" counted QSO's from ").text(timeOfStamp(n, hourFrom));
  }
  h.raw(".</p>\n");
  scoreSection(h, n);
  ratesSection(h, n);
  bestSection(h, n);
  regionsSection(h, n);
  qsosSection(h, n);
  h.raw("</body>\n</html>\n");
  return h.bytes;
}

}  // namespace qv
