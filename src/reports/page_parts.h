// What the parts of the station page share: the band groups of its charts
// and tables, and the sections drawn in parts of their own.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "contest/bands.h"
#include "reports/html.h"
#include "reports/page.h"

namespace qv {

// `a` divided by `b`, rounded down, for times before 1970 too.
inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// The band group of the charts and rates: 160 m, 80 m, or any other.
inline int groupOf(int band) {
  return band == kBand160 ? 0 : band == kBand80 ? 1 : 2;
}

inline std::string_view bandNameOf(const PageQso& q) {
  return bandNameOf(q.band);
}

inline bool counted(const PageNight& n, const PageQso& q) {
  return pageTextOf(n, q, kPageRemark).empty();
}

// The chart of 10-minute bins over `hours` clock hours from `first` (an
// absolute hour) of the QSOs in time `order`: counted QSOs stacked by band
// group, the contest's periods behind them, and a mark over each bin with
// QSOs that did not count.
void rateChart(Html& h, const PageNight& n, const std::vector<std::uint32_t>& order,
               std::int64_t first, std::int64_t hours);

// The countries worked, as a table and as a map around the station.
void countriesSection(Html& h, const PageNight& n);

}  // namespace qv
