// The station page: the night at a glance, one self-contained file beside
// the summary and the Cabrillo log. HTML that is also well-formed XML, its
// style inline, its chart inline SVG, nothing fetched and no script; every
// text from the logs or settings escaped (a byte below 32 shown as a blank, a
// byte that is no part of valid UTF-8 as U+FFFD). The same night gives the
// same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decode/fields.h"
#include "scoring/judge.h"
#include "scoring/run_totals.h"

namespace qv {

// A judged QSO as the page shows it, from the same judging as its summary row.
struct PageQso {
  std::uint8_t band = 0;       // BandIndex; 0 for none
  std::int32_t stamp = 0;      // the judge's minute stamp
  bool hasHour = false;        // a real day and time of day
  std::int64_t minute = 0;     // then: absolute UTC minutes
  std::string date, time;      // "yyyy-mm-dd" and "hhmm" as judged
  std::string callsign, mode;  // as judged
  std::string sent, received;  // code and number, as the summary shows them
  std::string receivedCode, prefix;
  char period = '0';
  std::uint8_t qsoPoints = 0, regionPoints = 0, pointsSum = 0;
  std::string remark;  // empty for a counted QSO
  // The committee's check: the QSO's verdict, and whether it was removed.
  std::string verdict;
  bool removed = false;
};

struct PageNight {
  std::string station, category, contest;
  RunTotals totals;
  std::vector<PageQso> qsos;
  // The committee's check: the score the cross-check left and the one the
  // log claimed.
  bool checked = false;
  std::int32_t checkedScore = 0;
  std::string claimed;
};

// A judged QSO as the page shows it, from its fields, its verdict and the
// country prefix it was judged with.
PageQso pageQsoOf(const QsoFields& q, const Verdict& v, const ShortText& prefix);

// The page of `night`.
std::string pageOf(const PageNight& night);

// `text` as the page shows it: escaped for HTML and XML, every byte below 32
// a blank, every byte that is no part of valid UTF-8 U+FFFD.
std::string pageText(std::string_view text);

}  // namespace qv
