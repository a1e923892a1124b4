#include <algorithm>
#include <array>

#include "reports/page_parts.h"

namespace qv {

namespace {

constexpr const char* kGroupNames[3] = {"160 m", "80 m", "other bands"};
// Fills that differ in greyscale too: dark, light, middle.
constexpr const char* kGroupFills[3] = {"#1b3a5c", "#a9cbe8", "#6b6b6b"};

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

}  // namespace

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

}  // namespace qv
