// The station page: the night at a glance, one self-contained file beside
// the summary and the Cabrillo log. HTML that is also well-formed XML, its
// style inline, its charts inline SVG, nothing fetched and no script; every
// text from the logs or settings escaped (a byte below 32 shown as a blank, a
// byte that is no part of valid UTF-8 as U+FFFD). The same night gives the
// same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "country/country.h"
#include "decode/fields.h"
#include "scoring/judge.h"
#include "scoring/run_totals.h"

namespace qv {

// The texts of a judged QSO the page shows.
enum PageTextOf : std::uint8_t {
  kPageDate,      // "yyyy-mm-dd" as judged
  kPageTime,      // "hhmm" as judged
  kPageCallsign,  // without its trailing blanks
  kPageMode,
  kPageSent,      // code and number, as the summary shows them
  kPageReceived,  // the same
  kPageReceivedCode,
  kPageRemark,   // empty for a counted QSO
  kPageVerdict,  // the committee's check: the cross-check's verdict
  kPageTexts
};

// A judged QSO as the page keeps it: its numbers, and its texts one after
// another in the night's `texts` (a few dozen bytes a QSO, not a string each).
struct PageQso {
  std::int64_t minute = 0;    // absolute UTC minutes, when hasHour
  std::uint64_t texts = 0;    // where its texts begin in the night's texts
  std::int32_t stamp = 0;     // the judge's minute stamp
  std::uint32_t country = 0;  // its country, an index into the night's countries
  std::uint8_t band = 0;      // BandIndex; 0 for none
  std::uint8_t qsoPoints = 0, regionPoints = 0, pointsSum = 0;
  std::uint16_t ends[kPageTexts] = {};  // where each text ends, from `texts`
  char period = '0';
  bool hasHour = false;       // a real day and time of day
  bool removed = false;       // the committee's check: removed by the cross-check
  Cause cause = Cause::None;  // why it did not count
};

// A country of the night: its prefix, its place, its QSOs and the number it
// was first known by (PageCountryOf's key).
struct PageCountry {
  std::string prefix;
  std::string name;  // as the country file names it
  CountryPlace place;
  std::int64_t qsos = 0;
  std::uint32_t key = kNoCountry;
};

// Hashes a text, so that a country is found by a view of its prefix.
struct PageTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Where the judge stands after the latest QSO of the night (the latest minute
// of a real day and time; of several QSOs at it, the last judged), so that a
// followed night shows what the rules do with the next QSO.
struct LiveMark {
  bool any = false;         // a QSO with a date and time of their forms
  std::int64_t key = 0;     // its day's place x 1440 + its minute of the day: the order of days
  std::int64_t minute = 0;  // absolute UTC minutes
  std::uint64_t qso = 0;    // its place among the judged QSOs, from 0
  std::int32_t stamp = 0;   // its minute stamp
  std::uint8_t band = 0;    // its BandIndex; 0 for none
  std::uint8_t currentBand = 0;  // the band the judge is on after it; 0 before any
  std::int32_t entryStamp = 0;   // the minute stamp of the move onto the current band
  std::uint32_t bandChangesInHour = 0;
  char period = '0';
};

// "hh:mm" of the time of day of a minute stamp.
std::string clockOfStamp(std::int32_t stamp);

// The first minute at which a QSO on another band is no longer within 5
// minutes of the move onto the current band: that move's minute + 5 (the
// latest QSO's own minute before any band).
inline std::int32_t nextFreeChangeOf(const LiveMark& m) {
  return m.currentBand != 0 ? m.entryStamp + 5 : m.stamp;
}

struct PageNight {
  std::string station, category, contest;
  RunTotals totals;
  // A followed night: the page refreshes itself and begins with the night as
  // it stands at `mark`.
  bool live = false;
  LiveMark mark;
  std::vector<PageQso> qsos;
  std::string texts;
  std::vector<PageCountry> countries;  // in the order first worked
  std::unordered_map<std::string, std::uint32_t, PageTextHash, std::equal_to<>> countryIndex;
  // By the key a caller gives a country (its record in the country file),
  // its index plus 1, 0 for none yet: found without hashing its prefix.
  std::vector<std::uint32_t> countryOfKey;
  CountryPlace home;  // the station's own country's place
  // The day of the QSO added last, whose minutes are then found at once.
  std::string lastDate;
  std::optional<std::int64_t> lastDay;
  // The committee's check: the score the cross-check left and the one the
  // log claimed.
  bool checked = false;
  std::int32_t checkedScore = 0, scoredScore = 0;
  std::string claimed;
};

// Where a country of the night lies, and a number it is known by (below
// 2^20: its record in the country file; kNoCountry for none), so that it is
// found again without its prefix.
struct PageCountryOf {
  std::string_view prefix;
  CountryPlace place;
  std::uint32_t key = kNoCountry;
  std::string_view name = {};
};

// Adds a judged QSO of `texts` (one text per PageTextOf) worked in
// `country` to `night`; `q` gives its numbers.
void addPageQso(PageNight& night, PageQso q, const std::string_view (&texts)[kPageTexts],
                const PageCountryOf& country);

// Adds the QSO of `q` judged as `v` in `country`; `verdict` and `removed` as
// the committee's check found.
void addJudgedQso(PageNight& night, const QsoFields& q, const Verdict& v,
                  const PageCountryOf& country, std::string_view verdict = {},
                  bool removed = false);

// Adds the QSO of `q` on `band` in `country` as it is decoded, before its
// verdict (setPageVerdict gives it), so that the QSO is decoded once.
void addDecodedQso(PageNight& night, const QsoFields& q, int band, const PageCountryOf& country);

// Gives the night's QSO `i`, added by addDecodedQso, its verdict `v`.
void setPageVerdict(PageNight& night, std::size_t i, const Verdict& v);

// Empties `night` of its QSOs and countries, keeping the room they took.
void clearPageQsos(PageNight& night);

// Adds the QSOs of `part`, QSOs judged after the night's own and added to a
// night of their own, to `night`: as if each had been added to it.
void addPageQsos(PageNight& night, const PageNight& part);

// The text `which` of the night's QSO `q`.
inline std::string_view pageTextOf(const PageNight& night, const PageQso& q, PageTextOf which) {
  const std::size_t from = which == 0 ? 0 : q.ends[which - 1];
  return std::string_view(night.texts).substr(q.texts + from, q.ends[which] - from);
}

// The page of `night`, handed to `write` in pieces of some 64 KiB; a night of
// many QSOs is made in parts on up to `threads` threads, the same bytes.
void writePageOf(const PageNight& night, const std::function<void(std::string_view)>& write,
                 unsigned threads = 1);

// The page of `night` in one piece.
std::string pageOf(const PageNight& night, unsigned threads = 1);

// `text` as the page shows it: escaped for HTML and XML, every byte below 32
// a blank, every byte that is no part of valid UTF-8 U+FFFD.
std::string pageText(std::string_view text);

}  // namespace qv
