// The rate chart of the station page: every judged QSO of a time of day in a
// bin of 10 minutes, the counted ones stacked by band, those that did not
// count above them by their Remark's group, the contest's periods behind
// them, over the hours of the rates table (a run of empty hours folded into
// a narrow break).
#include <algorithm>
#include <array>
#include <charconv>

#include "contest/calendar.h"
#include "reports/page_parts.h"

namespace qv {

namespace {

// The classes of the bars: counted by band group, then not counted by the
// Remark's group, and removed by the committee's cross-check.
enum BarClass { kQ160, kQ80, kQOther, kRChk, kRTt, kRRules, kRRemoved, kBarClasses };
constexpr std::string_view kClassNames[kBarClasses] = {"q-160", "q-80",    "q-other",  "r-chk",
                                                       "r-tt",  "r-rules", "r-removed"};
// Fills that differ in greyscale too.
constexpr std::string_view kClassFills[kBarClasses] = {"#1b3a5c", "#a9cbe8", "#6b6b6b", "#c0392b",
                                                       "#e59866", "#f4d03f", "#7d3c98"};
// Each class in words, in the legend and the bars' titles.
constexpr std::string_view kClassWords[kBarClasses] = {
    "counted on 160 m",          "counted on 80 m",
    "counted on other bands",    "CHK: exchange, country or band",
    "TT: outside its period",    ">15SKIP, <5MIN, <30MIN",
    "removed by the cross-check"};

BarClass classOf(const PageNight& n, const PageQso& q) {
  if (q.removed) return kRRemoved;
  if (counted(n, q)) return static_cast<BarClass>(groupOf(q.band));
  const std::string_view remark = pageTextOf(n, q, kPageRemark);
  if (remark == "CHK") return kRChk;
  if (remark == "TT") return kRTt;
  return kRRules;
}

// A 10-minute bin that holds QSOs: its first minute, and per class the
// number of QSOs and the first of them.
struct Bin {
  std::int64_t minute = 0;
  double x = 0;
  std::array<std::int64_t, kBarClasses> qsos{};
  std::array<std::uint32_t, kBarClasses> first{};
};

// The geometry of the rate chart: a margin for the axis labels on the left
// and below (hours, then dates), the legend below them, the periods' names
// above.
constexpr double kLeft = 40, kAbove = 30, kPlotW = 680, kPlotH = 200, kBelow = 76;
constexpr double kChartW = kLeft + kPlotW + 10, kChartH = kAbove + kPlotH + kBelow;
// A folded run of empty hours takes a third of an hour's width.
constexpr double kBreakHours = 1.0 / 3;

// Where each run of the rates' hours lies along the plot.
struct Axis {
  std::vector<double> x;  // of each run's left edge
  double hourW = 0;
};
Axis axisOf(const std::vector<HourRun>& runs) {
  double hours = 0;
  for (const HourRun& r : runs)
    hours += r.folded ? kBreakHours : 1;
  Axis a;
  a.hourW = kPlotW / std::max(hours, 1.0);
  double at = kLeft;
  for (const HourRun& r : runs) {
    a.x.push_back(at);
    at += (r.folded ? kBreakHours : 1) * a.hourW;
  }
  return a;
}

// The bins of the QSOs in `order`, each at its place on the axis.
std::vector<Bin> binsOf(const PageNight& n, const std::vector<std::uint32_t>& order,
                        const std::vector<HourRun>& runs, const Axis& axis) {
  std::vector<Bin> bins;
  std::size_t run = 0;
  for (const std::uint32_t i : order) {
    const PageQso& q = n.qsos[i];
    const std::int64_t hour = floorDiv(q.minute, 60);
    while (run + 1 < runs.size() && runs[run].last < hour)
      ++run;
    const std::int64_t minute = hour * 60 + (q.minute - hour * 60) / 10 * 10;
    if (bins.empty() || bins.back().minute != minute) {
      Bin b;
      b.minute = minute;
      b.x = axis.x[run] + static_cast<double>((minute - hour * 60) / 10) * axis.hourW / 6;
      bins.push_back(b);
    }
    Bin& b = bins.back();
    const BarClass c = classOf(n, q);
    if (b.qsos[c]++ == 0) b.first[c] = i;
  }
  return bins;
}

// "yyyy-mm-dd hh:mm" of an absolute minute.
std::string minuteText(std::int64_t minute) {
  std::string text(hourLabel(floorDiv(minute, 60)).view());
  const std::int64_t m = minute - floorDiv(minute, 60) * 60;
  text[text.size() - 2] = static_cast<char>('0' + m / 10);
  text[text.size() - 1] = static_cast<char>('0' + m % 10);
  return text;
}

// The contest's periods behind the bars: each shown hour of a period shaded,
// whatever part of the period the hours hold; each stretch of a period named
// above the plot where there is room for its name.
void periodBands(Html& h, const std::vector<HourRun>& runs, const Axis& axis) {
  std::size_t k = 0;
  while (k < runs.size()) {
    const std::int64_t clock = runs[k].first - floorDiv(runs[k].first, 24) * 24;
    const char period = runs[k].folded || clock < 17 || clock > 22 ? '0' : periodOfClock(clock);
    if (period == '0') {
      ++k;
      continue;
    }
    // The hours of this stretch of the period, one after another.
    std::size_t end = k + 1;
    while (end < runs.size() && !runs[end].folded && runs[end].first == runs[end - 1].first + 1) {
      const std::int64_t c = runs[end].first - floorDiv(runs[end].first, 24) * 24;
      if (c < 17 || c > 22 || periodOfClock(c) != period) break;
      ++end;
    }
    const double x = axis.x[k], w = static_cast<double>(end - k) * axis.hourW;
    rect(h, x, kAbove, w, kPlotH, "#f1efe4");
    h.raw("\n");
    const char* name = period == '1' ? "1: PH" : period == '2' ? "2" : "3: CW";
    if (w >= 30) label(h, x + w / 2, kAbove - 4, "middle", name);
    k = end;
  }
}

// The bars of `bins`: the counted QSOs stacked by band group, those that did
// not count above them; each segment a rect of its class with its number of
// QSOs, titled with its bin, its kind and its number, linking to its first.
void bars(Html& h, const std::vector<Bin>& bins, std::int64_t top, double binW) {
  for (const Bin& b : bins) {
    double y = kAbove + kPlotH;
    const std::string when = minuteText(b.minute);
    for (int c = 0; c < kBarClasses; ++c) {
      if (b.qsos[c] == 0) continue;
      const double barH = kPlotH * static_cast<double>(b.qsos[c]) / static_cast<double>(top);
      y -= barH;
      h.raw("<a href=\"#q").num(b.first[c] + 1).raw("\"><rect class=\"").raw(kClassNames[c]);
      h.raw("\" data-qsos=\"").num(b.qsos[c]).raw("\" x=\"").coord(b.x).raw("\" y=\"").coord(y);
      h.raw("\" width=\"").coord(std::max(binW - 0.5, 0.5)).raw("\" height=\"").coord(barH);
      h.raw("\" fill=\"").raw(kClassFills[c]).raw("\"><title>").text(when).raw(", ");
      h.text(kClassWords[c]).raw(": ").num(b.qsos[c]).raw(" QSO's</title></rect></a>\n");
    }
  }
}

// A folded run of empty hours: a narrow break across the axis.
void breaks(Html& h, const std::vector<HourRun>& runs, const Axis& axis) {
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (!runs[k].folded) continue;
    const double x = axis.x[k], w = kBreakHours * axis.hourW;
    h.raw("<path d=\"M").coord(x + w * 0.25).raw(" ").coord(kAbove + kPlotH + 6).raw("L");
    h.coord(x + w * 0.5).raw(" ").coord(kAbove + kPlotH - 6).raw("M").coord(x + w * 0.5);
    h.raw(" ").coord(kAbove + kPlotH + 6).raw("L").coord(x + w * 0.75).raw(" ");
    h.coord(kAbove + kPlotH - 6).raw("\" fill=\"none\" stroke=\"#111\"/>\n");
  }
}

// The axes; the hours below (as many as fit); the date at the first hour
// shown of each date; the legend under them, with the number of QSOs of no
// time of day, which stand in no bin.
void chartFrame(Html& h, const std::vector<HourRun>& runs, const Axis& axis, std::int64_t top,
                const std::array<bool, kBarClasses>& shown, std::int64_t timeless) {
  h.raw("<path d=\"M").coord(kLeft).raw(" ").coord(kAbove).raw("V").coord(kAbove + kPlotH).raw("H");
  h.coord(kLeft + kPlotW).raw("\" fill=\"none\" stroke=\"#111\"/>\n");
  label(h, kLeft - 4, kAbove + 10, "end", number(top));
  label(h, kLeft - 4, kAbove + kPlotH, "end", "0");
  double lastHourLabel = -1e9, lastDateLabel = -1e9;
  std::int64_t lastDay = 0;
  bool anyDay = false;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (runs[k].folded) continue;
    const std::int64_t hour = runs[k].first, day = floorDiv(hour, 24);
    const double x = axis.x[k];
    if (x - lastHourLabel >= 40) {
      label(h, x, kAbove + kPlotH + 13, "start", two(hour - day * 24) + ":00");
      lastHourLabel = x;
    }
    if ((!anyDay || day != lastDay) && x - lastDateLabel >= 70) {
      const HourLabel hourText = hourLabel(hour);
      const std::string_view date = hourText.view();
      label(h, x, kAbove + kPlotH + 26, "start", date.substr(0, date.size() - 6));
      lastDateLabel = x;
    }
    anyDay = true;
    lastDay = day;
  }
  // The legend in two rows of up to four.
  int placed = 0;
  for (int c = 0; c < kBarClasses; ++c) {
    if (!shown[c]) continue;
    const double x = kLeft + static_cast<double>(placed % 4) * 170;
    const double y = kAbove + kPlotH + 36 + static_cast<double>(placed / 4) * 16;
    rect(h, x, y, 10, 10, kClassFills[c]);
    label(h, x + 14, y + 9, "start", kClassWords[c]);
    ++placed;
  }
  if (timeless > 0) {
    const double y = kAbove + kPlotH + 36 + static_cast<double>((placed + 3) / 4) * 16;
    label(h, kLeft, y + 9, "start",
          number(timeless) + " QSO's without a time of day stand in no bin");
  }
}

}  // namespace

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

std::vector<HourRun> hourRunsOf(const PageNight& n, const std::vector<std::uint32_t>& order) {
  std::vector<HourRun> runs;
  bool any = false;
  std::int64_t last = 0;
  for (const std::uint32_t i : order) {
    const std::int64_t hour = floorDiv(n.qsos[i].minute, 60);
    if (any && hour == last) continue;
    if (any && hour - last - 1 >= 3) {
      runs.push_back({last + 1, hour - 1, true});
    } else if (any) {
      for (std::int64_t h = last + 1; h < hour; ++h)
        runs.push_back({h, h, false});
    }
    runs.push_back({hour, hour, false});
    any = true;
    last = hour;
  }
  return runs;
}

std::string hourRunLabel(const HourRun& run) {
  std::string text(hourLabel(run.first).view());
  if (!run.folded) return text;
  const HourLabel last = hourLabel(run.last);
  const std::string_view lastText = last.view();
  // The last hour alone when it is of the same date.
  const bool sameDate = floorDiv(run.first, 24) == floorDiv(run.last, 24);
  return text + " to " + std::string(sameDate ? lastText.substr(lastText.size() - 5) : lastText);
}

void rateChart(Html& h, const PageNight& n, const std::vector<std::uint32_t>& order,
               const std::vector<HourRun>& runs) {
  if (runs.empty()) return;
  const Axis axis = axisOf(runs);
  const std::vector<Bin> bins = binsOf(n, order, runs, axis);
  std::int64_t top = 1;
  std::array<bool, kBarClasses> shown{};
  for (const Bin& b : bins) {
    std::int64_t all = 0;
    for (int c = 0; c < kBarClasses; ++c) {
      all += b.qsos[c];
      shown[c] = shown[c] || b.qsos[c] > 0;
    }
    top = std::max(top, all);
  }
  // The three band groups always stand in the legend.
  shown[kQ160] = shown[kQ80] = shown[kQOther] = true;
  const auto timeless = static_cast<std::int64_t>(n.qsos.size() - order.size());
  h.raw("<div class=\"wide chart\">\n");
  svgOpen(h, "rate-chart", kChartW, kChartH);
  periodBands(h, runs, axis);
  bars(h, bins, top, axis.hourW / 6);
  breaks(h, runs, axis);
  chartFrame(h, runs, axis, top, shown, timeless);
  h.raw("</svg>\n</div>\n");
}

}  // namespace qv
