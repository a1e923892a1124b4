// What the parts of the station page share: the band groups of its charts
// and tables, and the sections drawn in parts of their own.
#pragma once

#include <cstdint>
#include <string>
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

// A QSO that counted: no Remark, and not removed by the committee's check.
inline bool counted(const PageNight& n, const PageQso& q) {
  return !q.removed && pageTextOf(n, q, kPageRemark).empty();
}

// The contest period of a clock hour 17-22: '1', '2' or '3'.
inline char periodOfClock(std::int64_t clock) {
  return clock <= 18 ? '1' : clock <= 20 ? '2' : '3';
}

// True for the "country" of the QSOs whose callsign the country file does
// not know, which is no country.
inline bool isUnknownCountry(const PageCountry& c) {
  return c.prefix == "????";
}

// "yyyy-mm-dd hh:00" of an absolute hour; the year as it comes, in four
// digits at least.
struct HourLabel {
  char text[40];
  std::size_t size;
  std::string_view view() const { return std::string_view(text, size); }
};
HourLabel hourLabel(std::int64_t hour);

// The hours of the rates table and chart, from the first judged QSO's hour
// to the last's: each hour apart, but a run of three or more without a QSO
// one run, folded.
struct HourRun {
  std::int64_t first, last;  // absolute hours
  bool folded;
};
std::vector<HourRun> hourRunsOf(const PageNight& n, const std::vector<std::uint32_t>& order);

// The hour cell of a run: "2026-12-19 17:00", or for a folded one
// "2026-12-19 19:00 to 21:00" (the last with its date when it is another).
std::string hourRunLabel(const HourRun& run);

// The rate chart of the QSOs in time `order` over the hours `runs`.
void rateChart(Html& h, const PageNight& n, const std::vector<std::uint32_t>& order,
               const std::vector<HourRun>& runs);

// The countries worked, as a table and as a map around the station.
void countriesSection(Html& h, const PageNight& n);

// The table of a followed night, first on its page.
void liveSection(Html& h, const PageNight& n);

}  // namespace qv
