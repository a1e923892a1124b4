#include "check/check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "base/ascii.h"
#include "base/console.h"
#include "base/file_names.h"
#include "base/line_file.h"
#include "base/parallel.h"
#include "base/refusals.h"
#include "base/stops.h"
#include "contest/bands.h"
#include "contest/calendar.h"
#include "country/country.h"
#include "decode/dispatch.h"
#include "forms/cabrillo_log.h"
#include "forms/log_form.h"
#include "forms/qso_record.h"
#include "reports/page.h"
#include "reports/report_names.h"
#include "scoring/judge.h"
#include "scoring/run_totals.h"

namespace qv {

namespace {

// ---------------------------------------------------------------------------
// What the check keeps of a log and its QSOs.

// A text of a log, in the log's own store of texts.
struct Piece {
  std::uint32_t at = 0;
  std::uint16_t length = 0;
};

enum class Verdict8 : std::uint8_t {
  Ok,
  BustedExchange,
  BustedCall,
  PartnerBusted,
  Nil,
  Unique,
  NoLog,
};
constexpr int kVerdicts = 7;
constexpr std::string_view kVerdictNames[kVerdicts] = {
    "OK", "BUSTED-EXCHANGE", "BUSTED-CALL", "PARTNER-BUSTED", "NIL", "UNIQUE", "NO-LOG"};
constexpr bool kRemoved[kVerdicts] = {false, true, true, true, true, false, false};

// The modes of the cross-check: phone is one mode, whatever its name.
constexpr std::string_view kModeNames[] = {"", "CW", "PH", "RY", "DG"};

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

struct CheckQso {
  std::uint32_t number = 0;  // in its file, from 1
  std::uint8_t band = 0;     // BandIndex
  std::uint8_t mode = 0;     // forms::ModeFamily
  bool hasMinute = false;
  std::int64_t minute = 0;  // absolute UTC minutes
  Piece worked, sentNumber, sentCode, receivedNumber, receivedCode, date, time;
  std::uint8_t points = 0, checkedPoints = 0;
  Verdict8 verdict = Verdict8::NoLog;
  bool taken = false;
  std::uint32_t partnerLog = kNone, partnerQso = kNone;
  std::uint32_t workedStation = kNone;  // the station of a log it worked, by number
};

enum class LogKind : std::uint8_t { Station, NotCabrillo, NoCallsign, PassedOver };

struct CheckLog {
  std::string file;  // its name in LOGS
  LogKind kind = LogKind::NotCabrillo;
  std::string station, category, claimed;
  std::string reportName;
  std::vector<CheckQso> qsos;
  std::string texts;
  std::uint32_t notJoined = 0;
  std::int32_t scored = 0, checked = 0;
  std::uint32_t counts[kVerdicts] = {};
  std::uint32_t notConfirmed = 0;  // QSOs of others naming it that it did not log
  std::vector<std::pair<std::uint32_t, std::uint32_t>> removedNamingIt;  // log, QSO

  std::string_view text(Piece p) const { return std::string_view(texts).substr(p.at, p.length); }
  Piece keep(std::string_view s) {
    Piece p{static_cast<std::uint32_t>(texts.size()),
            static_cast<std::uint16_t>(std::min<std::size_t>(s.size(), 0xFFFF))};
    texts.append(s.substr(0, p.length));
    return p;
  }
};

// A number as its value's digits (no leading zeros; "0" for zero), so that
// numbers of any length compare by value.
std::string_view valueDigits(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  if (digits.empty()) return digits;
  return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

// ---------------------------------------------------------------------------
// Reading a log.

// The value of a header line "KEY: value" whose key is `key` (any case).
bool headerValue(std::string_view line, std::string_view key, std::string_view& value) {
  if (!startsCaseBlind(line, key)) return false;
  value = trimmed(line.substr(key.size()));
  return true;
}

// A QSO of `log` as the Cabrillo reader took it: its words, numbers by their
// value, codes in upper case; the date and time as written.
CheckQso checkQsoOf(CheckLog& log, const QsoRecord& q, const CabrilloWhen& when,
                    std::uint32_t number) {
  CheckQso c;
  c.number = number;
  c.band = static_cast<std::uint8_t>(q.band);
  c.mode = static_cast<std::uint8_t>(forms::modeFamilyOf(q.mode.view()));
  c.worked = log.keep(q.callsign.view());
  c.sentNumber = log.keep(valueDigits(q.sentNumber.view()));
  c.sentCode = log.keep(q.sentCode.view());
  c.receivedNumber = log.keep(valueDigits(q.receivedNumber.view()));
  c.receivedCode = log.keep(q.receivedCode.view());
  c.date = log.keep(when.date.view());
  c.time = log.keep(when.time.view());
  const std::optional<std::int64_t> minute = absoluteMinuteOf(when.date.view(), when.time.view());
  c.hasMinute = minute.has_value();
  c.minute = minute.value_or(0);
  return c;
}

// What the header lines read so far said.
struct LogHeader {
  bool callsignSeen = false, categorySeen = false;
  std::string categoryParts;  // the CATEGORY-... lines' values
};

// A header line of `log`: its station, category or claimed score.
void readHeaderLine(std::string_view text, CheckLog& log, LogHeader& header) {
  std::string_view value;
  if (!header.callsignSeen && headerValue(text, "CALLSIGN:", value)) {
    // The first such line decides, even without a word.
    header.callsignSeen = true;
    const std::size_t end = value.find_first_of(" \t");
    log.station = upperString(value.substr(0, end));
  } else if (headerValue(text, "CATEGORY:", value)) {
    header.categorySeen = true;
    log.category = upperString(value);
  } else if (startsCaseBlind(text, "CATEGORY-") && text.find(':') != std::string_view::npos) {
    const std::string_view part = trimmed(text.substr(text.find(':') + 1));
    if (!header.categoryParts.empty()) header.categoryParts += ' ';
    header.categoryParts.append(part);
  } else if (headerValue(text, "CLAIMED-SCORE:", value)) {
    log.claimed = std::string(value);
  }
}

// Reads the Cabrillo log `path` into `log`: its header's station, category
// and claimed score, and its QSOs, each joined as a line in `mask`.
void readLog(const FileSystem& fs, const PathName& path, CheckLog& log) {
  const auto file = std::make_unique<LineFile>(fs);
  bindName(*file, path);
  openRead(*file);
  skipByteOrderMark(*file);
  const ShortText first = peekLine(*file);
  if (first.empty() && atEnd(*file)) {
    closeFile(*file);
    log.kind = LogKind::NotCabrillo;  // an empty file
    return;
  }
  if (formOfLog(first.view(), log.file) != LogForm::Cabrillo) {
    closeFile(*file);
    log.kind = LogKind::NotCabrillo;
    return;
  }
  LogHeader header;
  std::uint32_t number = 0;
  forEachLine(*file, [&](const ShortText& line) {
    if (!isCabrilloQsoLine(line)) return readHeaderLine(line.view(), log, header);
    ++number;
    QsoRecord q;
    CabrilloWhen when;
    if (!cabrilloQso(line, q, &when)) {
      ++log.notJoined;
      return;
    }
    log.qsos.push_back(checkQsoOf(log, q, when, number));
  });
  if (!header.categorySeen) log.category = upperString(header.categoryParts);
  log.kind = log.station.empty() ? LogKind::NoCallsign : LogKind::Station;
  if (log.kind != LogKind::Station) log.qsos.clear();
  // Kept to the end of the check: no more room than they need.
  log.qsos.shrink_to_fit();
  log.texts.shrink_to_fit();
}

// The QSO record of a kept QSO, as the Cabrillo reader made it: what the
// line in a mask needs is all kept (a number by its value, which fills the
// number's columns with the same digits once its blanks are zeros).
QsoRecord recordOf(const CheckLog& log, const CheckQso& c) {
  QsoRecord q;
  q.band = c.band;
  static constexpr std::string_view kModes[] = {"", "CW", "SSB", "RY", "DG"};
  q.mode = kModes[c.mode];
  setCabrilloWhen(q, log.text(c.date), log.text(c.time));
  q.sentNumber = log.text(c.sentNumber);
  q.callsign = log.text(c.worked);
  q.sentCode = log.text(c.sentCode);
  q.receivedNumber = log.text(c.receivedNumber);
  q.receivedCode = log.text(c.receivedCode);
  return q;
}

// Judges the QSOs of `log` as a station run of the station would judge the
// log alone (with `checked`, without the QSOs the cross-check removed) into
// `totals`, handing each judged one to `handle` with its index, fields,
// country record and prefix, and verdict.
template <typename Handle>
void judgeEach(const CheckLog& log, const CountryTable& country, const LineRules& rules,
               const MaskColumns& mask, bool checked, RunTotals& totals, Handle&& handle) {
  CountedQsos counted;
  const ShortText category(log.category);
  for (std::size_t i = 0; i < log.qsos.size(); ++i) {
    const CheckQso& c = log.qsos[i];
    if (checked && kRemoved[static_cast<int>(c.verdict)]) continue;
    bool cut = false;
    dispatchLine(lineInMask(recordOf(log, c), mask, cut), rules, [&](const QsoFields& q) {
      const std::uint32_t record = countryRecordOf(country, q.callsign);
      const ShortText prefix = countryPrefixOf(country, record);
      handle(i, q, record, prefix, judgeQso(q, prefix, category, totals, counted));
    });
  }
}

// The score of `log` judged alone (see judgeEach), each judged QSO's points
// set; a removed QSO has no checked points.
std::int32_t judgeLog(CheckLog& log, const CountryTable& country, const LineRules& rules,
                      const MaskColumns& mask, bool checked) {
  if (checked) {
    for (CheckQso& c : log.qsos)
      c.checkedPoints = 0;
  }
  RunTotals totals;
  judgeEach(
      log, country, rules, mask, checked, totals,
      [&](std::size_t i, const QsoFields&, std::uint32_t, const ShortText&, const Verdict& v) {
        (checked ? log.qsos[i].checkedPoints : log.qsos[i].points) = v.pointsSum;
      });
  return totals.score;
}

// The station page of `log`: its QSOs judged again as alone, each with its
// verdict, and the score the cross-check left.
std::string stationPage(const CheckLog& log, const CountryTable& country, const LineRules& rules,
                        const MaskColumns& mask) {
  PageNight night;
  night.station = log.station;
  night.category = log.category;
  night.checked = true;
  night.checkedScore = log.checked;
  night.claimed = log.claimed;
  if (country.loaded)
    night.home = countryPlaceOf(country, countryRecordOf(country, ShortText(log.station)));
  judgeEach(log, country, rules, mask, false, night.totals,
            [&](std::size_t i, const QsoFields& q, std::uint32_t record, const ShortText& prefix,
                const Verdict& v) {
              const int verdict = static_cast<int>(log.qsos[i].verdict);
              addJudgedQso(night, q, v, {prefix.view(), countryPlaceOf(country, record), record},
                           kVerdictNames[verdict], kRemoved[verdict]);
            });
  return pageOf(night);
}

// ---------------------------------------------------------------------------
// The cross-check.

struct QsoRef {
  std::uint32_t log, qso;
};

struct Contest {
  std::vector<CheckLog> logs;
  std::vector<std::uint32_t> stations;  // the logs of stations, by station in byte order
  std::unordered_map<std::string_view, std::uint32_t> stationNumbers;  // by station call
  CheckQso& at(QsoRef r) { return logs[r.log].qsos[r.qso]; }
  const CheckQso& at(QsoRef r) const { return logs[r.log].qsos[r.qso]; }
};

// A QSO of the index: its band, mode, its log's station and the station it
// worked, then its minute.
struct IndexEntry {
  std::uint64_t key;
  std::int64_t minute;
  QsoRef ref;
};
std::uint64_t indexKey(int band, int mode, std::uint32_t own, std::uint32_t worked) {
  return static_cast<std::uint64_t>(band) << 56 | static_cast<std::uint64_t>(mode) << 48 |
         static_cast<std::uint64_t>(own) << 24 | worked;
}

// The QSOs that may pair, each under the key of its band, mode and the two
// stations (the one that sorts first, then the other), in order of keys and
// minutes: both stations' QSOs of a pair stand side by side, so that the
// pairs are found in one sweep over it.
struct Index {
  std::vector<IndexEntry> entries;
  // The entries of `key` with a minute from `low` to `high`.
  std::pair<const IndexEntry*, const IndexEntry*> range(std::uint64_t key, std::int64_t low,
                                                        std::int64_t high) const {
    const auto less = [](const IndexEntry& e, std::pair<std::uint64_t, std::int64_t> k) {
      return e.key < k.first || (e.key == k.first && e.minute < k.second);
    };
    const IndexEntry* from = std::lower_bound(entries.data(), entries.data() + entries.size(),
                                              std::pair{key, low}, less);
    const IndexEntry* to =
        std::lower_bound(from, entries.data() + entries.size(), std::pair{key, high + 1}, less);
    return {from, to};
  }
};

// A pair of QSOs that may be taken, in the order pairs are taken.
// Its order packed in two words: the minutes apart (at most 1440) and the
// first station (below 2^21) with its QSO's number, then the other station
// with its QSO's number.
struct Candidate {
  std::uint64_t high, low;
  QsoRef first, other;
  Candidate(std::int64_t apart, std::uint32_t firstStation, std::uint32_t firstNumber,
            std::uint32_t otherStation, std::uint32_t otherNumber, QsoRef a, QsoRef b)
      : high(static_cast<std::uint64_t>(apart) << 53 | std::uint64_t{firstStation} << 32 |
             firstNumber),
        low(std::uint64_t{otherStation} << 32 | otherNumber),
        first(a),
        other(b) {}
  bool operator<(const Candidate& o) const { return high != o.high ? high < o.high : low < o.low; }
};

// The station number (its place in byte order) of a log, or kNone.
std::uint32_t stationOf(const Contest& c, std::string_view call) {
  const auto it = c.stationNumbers.find(call);
  return it == c.stationNumbers.end() ? kNone : it->second;
}

Index indexOf(Contest& c, const std::vector<std::uint32_t>& stationOfLog) {
  Index index;
  for (std::uint32_t l = 0; l < c.logs.size(); ++l) {
    const CheckLog& log = c.logs[l];
    if (log.kind != LogKind::Station) continue;
    for (std::uint32_t i = 0; i < log.qsos.size(); ++i) {
      const CheckQso& q = log.qsos[i];
      if (!q.hasMinute) continue;
      const std::uint32_t worked = q.workedStation;
      if (worked == kNone) continue;
      const std::uint32_t own = stationOfLog[l];
      index.entries.push_back(
          {indexKey(q.band, q.mode, std::min(own, worked), std::max(own, worked)), q.minute,
           QsoRef{l, i}});
    }
  }
  std::sort(index.entries.begin(), index.entries.end(),
            [](const IndexEntry& a, const IndexEntry& b) {
              return a.key != b.key ? a.key < b.key : a.minute < b.minute;
            });
  return index;
}

// Takes, in their order, each candidate pair neither of whose QSOs is taken.
template <typename OnPair>
void takePairs(Contest& c, std::vector<Candidate>& candidates, OnPair&& onPair) {
  std::sort(candidates.begin(), candidates.end());
  for (const Candidate& p : candidates) {
    CheckQso& a = c.at(p.first);
    CheckQso& b = c.at(p.other);
    if (a.taken || b.taken) continue;
    a.taken = b.taken = true;
    a.partnerLog = p.other.log;
    a.partnerQso = p.other.qso;
    b.partnerLog = p.first.log;
    b.partnerQso = p.first.qso;
    onPair(p, a, b);
  }
}

// True when `a` and `b` are one edit apart: one character replaced, added or
// removed, or two neighbours swapped.
bool oneEditApart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i])
    ++i;
  if (a.size() == b.size()) {
    if (i == a.size()) return false;                      // the same call
    if (a.substr(i + 1) == b.substr(i + 1)) return true;  // one replaced
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);  // neighbours swapped
  }
  return a.substr(i) == b.substr(i + 1);  // one added
}

// The stations by the calls one deletion makes of them, and by themselves:
// two calls one edit apart always share one of these, so that a worked call
// finds its candidates by the few calls one deletion makes of it.
struct NearCalls {
  std::string texts;
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> stationsOf;

  explicit NearCalls(const Contest& c) {
    std::vector<std::pair<std::size_t, std::size_t>> places;  // in `texts`, by station
    std::vector<std::uint32_t> owners;
    for (std::uint32_t s = 0; s < c.stations.size(); ++s) {
      const std::string& call = c.logs[c.stations[s]].station;
      forEachNear(call, [&](std::string_view near) {
        places.emplace_back(texts.size(), near.size());
        owners.push_back(s);
        texts.append(near);
      });
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
      auto& list = stationsOf[std::string_view(texts).substr(places[i].first, places[i].second)];
      if (list.empty() || list.back() != owners[i]) list.push_back(owners[i]);
    }
  }
  // `call` itself and each call one deletion makes of it.
  template <typename Each>
  static void forEachNear(std::string_view call, Each&& each) {
    each(call);
    char room[kMaxText];
    if (call.size() > kMaxText) return;
    for (std::size_t i = 0; i < call.size(); ++i) {
      std::memcpy(room, call.data(), i);
      std::memcpy(room + i, call.data() + i + 1, call.size() - i - 1);
      each(std::string_view(room, call.size() - 1));
    }
  }
  // Each station one edit from `call`, once.
  template <typename Each>
  void forEachOneEditFrom(const Contest& c, std::string_view call, std::vector<std::uint32_t>& seen,
                          Each&& each) const {
    seen.clear();
    forEachNear(call, [&](std::string_view near) {
      const auto it = stationsOf.find(near);
      if (it == stationsOf.end()) return;
      for (const std::uint32_t s : it->second) {
        if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
        seen.push_back(s);
        if (oneEditApart(call, c.logs[c.stations[s]].station)) each(s);
      }
    });
  }
};

// a. Exact pairs, each found from the QSO of the station that sorts first
// among the QSOs of its key a window's minutes before and after it.
std::vector<Candidate> exactPairs(const Contest& c, const Index& index,
                                  const std::vector<std::uint32_t>& stationOfLog, int window) {
  std::vector<Candidate> candidates;
  const std::size_t entries = index.entries.size();
  for (std::size_t x = 0; x < entries; ++x) {
    const IndexEntry& e = index.entries[x];
    const std::uint32_t own = stationOfLog[e.ref.log];
    const auto low = static_cast<std::uint32_t>(e.key >> 24 & 0xFFFFFF);
    const auto high = static_cast<std::uint32_t>(e.key & 0xFFFFFF);
    if (own != low || low == high) continue;
    const std::uint32_t number = c.at(e.ref).number;
    const auto consider = [&](const IndexEntry& r) {
      if (stationOfLog[r.ref.log] != high) return;
      candidates.emplace_back(std::llabs(r.minute - e.minute), own, number, high,
                              c.at(r.ref).number, e.ref, r.ref);
    };
    for (std::size_t y = x;
         y-- > 0 && index.entries[y].key == e.key && index.entries[y].minute >= e.minute - window;)
      consider(index.entries[y]);
    for (std::size_t y = x + 1; y < entries && index.entries[y].key == e.key &&
                                index.entries[y].minute <= e.minute + window;
         ++y)
      consider(index.entries[y]);
  }
  return candidates;
}

// A pair's QSO whose received exchange is not what its partner sent.
void compareExchanges(Contest& c, unsigned threads) {
  inParallel(c.stations.size(), threads, [&](std::size_t s) {
    const CheckLog& own = c.logs[c.stations[s]];
    for (CheckQso& q : c.logs[c.stations[s]].qsos) {
      if (!q.taken) continue;
      const CheckLog& partner = c.logs[q.partnerLog];
      const CheckQso& r = partner.qsos[q.partnerQso];
      if (own.text(q.receivedNumber) != partner.text(r.sentNumber) ||
          own.text(q.receivedCode) != partner.text(r.sentCode))
        q.verdict = Verdict8::BustedExchange;
    }
  });
}

// b. Busted calls: a QSO not yet paired whose worked call is one edit from a
// station that holds a QSO with its log's station within the window.
std::vector<Candidate> bustedCallPairs(const Contest& c, const Index& index,
                                       const std::vector<std::uint32_t>& stationOfLog, int window) {
  const NearCalls near(c);
  std::vector<Candidate> candidates;
  std::vector<std::uint32_t> seen;
  for (std::uint32_t s = 0; s < c.stations.size(); ++s) {
    const std::uint32_t l = c.stations[s];
    const CheckLog& log = c.logs[l];
    for (std::uint32_t i = 0; i < log.qsos.size(); ++i) {
      const CheckQso& q = log.qsos[i];
      if (q.taken || !q.hasMinute) continue;
      near.forEachOneEditFrom(c, log.text(q.worked), seen, [&](std::uint32_t b) {
        if (b == s) return;
        const auto [from, to] =
            index.range(indexKey(q.band, q.mode, std::min(b, s), std::max(b, s)), q.minute - window,
                        q.minute + window);
        for (const IndexEntry* r = from; r != to; ++r) {
          // B's QSOs with A, not A's own with B.
          if (stationOfLog[r->ref.log] != b || c.at(r->ref).taken) continue;
          candidates.emplace_back(std::llabs(r->minute - q.minute), s, q.number, b,
                                  c.at(r->ref).number, QsoRef{l, i}, r->ref);
        }
      });
    }
  }
  return candidates;
}

// c. Every other QSO: a station's that has no such QSO, one no other log
// worked, or one of a station without a log.
void unpaired(Contest& c, const std::vector<std::uint32_t>& stationOfLog) {
  std::unordered_map<std::string_view, std::pair<std::uint32_t, std::uint32_t>> logsOfCall;
  for (const std::uint32_t l : c.stations) {
    for (const CheckQso& q : c.logs[l].qsos) {
      auto& seen = logsOfCall[c.logs[l].text(q.worked)];
      if (seen.second == 0 || seen.first != l) {
        seen.first = l;
        ++seen.second;
      }
    }
  }
  for (const std::uint32_t l : c.stations) {
    CheckLog& log = c.logs[l];
    for (CheckQso& q : log.qsos) {
      if (q.taken) continue;
      const std::string_view worked = log.text(q.worked);
      const std::uint32_t b = q.workedStation;
      if (b != kNone) {
        q.verdict = Verdict8::Nil;
        c.logs[c.stations[b]].notConfirmed += b != stationOfLog[l] ? 1 : 0;
      } else {
        q.verdict = logsOfCall[worked].second <= 1 ? Verdict8::Unique : Verdict8::NoLog;
      }
    }
  }
}

void crossCheck(Contest& c, int window, unsigned threads) {
  std::vector<std::uint32_t> stationOfLog(c.logs.size(), kNone);
  for (std::uint32_t s = 0; s < c.stations.size(); ++s)
    stationOfLog[c.stations[s]] = s;
  const Index index = indexOf(c, stationOfLog);
  // Each QSO of an exact pair is OK until its exchange is compared.
  std::vector<Candidate> exact = exactPairs(c, index, stationOfLog, window);
  takePairs(c, exact, [](const Candidate&, CheckQso& a, CheckQso& b) {
    a.verdict = b.verdict = Verdict8::Ok;
  });
  compareExchanges(c, threads);
  std::vector<Candidate> busted = bustedCallPairs(c, index, stationOfLog, window);
  takePairs(c, busted, [](const Candidate&, CheckQso& q, CheckQso& r) {
    q.verdict = Verdict8::BustedCall;
    r.verdict = Verdict8::PartnerBusted;
  });
  unpaired(c, stationOfLog);
}

// ---------------------------------------------------------------------------
// What OUT holds.

// A CSV field as RFC 4180 writes it.
std::string csv(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (const char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + '"';
}

struct Text {
  std::string bytes;
  Text& operator<<(std::string_view s) {
    bytes.append(s);
    return *this;
  }
  Text& operator<<(std::int64_t n) {
    bytes.append(std::to_string(n));
    return *this;
  }
  void line() { bytes.append("\r\n"); }
};

std::string padded(std::string_view s, std::size_t width) {
  std::string out(s);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string bandName(int band) {
  return band >= 1 && band <= kBands ? std::string(kBandTable[band - 1].bandName) : std::string();
}

std::string exchangeText(const CheckLog& log, Piece number, Piece code) {
  std::string out(log.text(number));
  if (!out.empty() && code.length != 0) out += ' ';
  return out.append(log.text(code));
}

const char* kReasons[kVerdicts] = {
    "confirmed",
    "the exchange you logged is not the one your partner sent",
    "you logged a call one character off the station worked",
    "your partner logged your call one character off",
    "not in the log of the station you logged",
    "no other log holds this call",
    "the station sent no log",
};

std::string resultsCsv(const Contest& c) {
  Text t;
  t << "call,category,file,qsos,claimed,scored,checked,ok,busted_exchange,busted_call,"
       "partner_busted,nil,unique,no_log";
  t.line();
  for (const std::uint32_t l : c.stations) {
    const CheckLog& log = c.logs[l];
    t << csv(log.station) << "," << csv(log.category) << "," << csv(log.file) << ","
      << static_cast<std::int64_t>(log.qsos.size()) << "," << csv(log.claimed) << ","
      << static_cast<std::int64_t>(log.scored) << "," << static_cast<std::int64_t>(log.checked);
    for (const std::uint32_t n : log.counts)
      t << "," << static_cast<std::int64_t>(n);
    t.line();
  }
  return t.bytes;
}

void qsosCsvOf(const Contest& c, const CheckLog& log, Text& t) {
  for (const CheckQso& q : log.qsos) {
    t << csv(log.station) << "," << static_cast<std::int64_t>(q.number) << "," << bandName(q.band)
      << "," << kModeNames[q.mode] << "," << csv(log.text(q.date)) << "," << csv(log.text(q.time))
      << "," << csv(log.text(q.worked)) << "," << kVerdictNames[static_cast<int>(q.verdict)] << ",";
    std::string partner, partnerQso, minutes, detail;
    if (q.partnerLog != kNone) {
      const CheckLog& pl = c.logs[q.partnerLog];
      const CheckQso& p = pl.qsos[q.partnerQso];
      partner = pl.station;
      partnerQso = std::to_string(p.number);
      minutes = std::to_string(p.minute - q.minute);
      if (q.verdict == Verdict8::BustedExchange)
        detail = std::string(pl.text(p.sentNumber)) + " " + std::string(pl.text(p.sentCode));
      if (q.verdict == Verdict8::BustedCall) detail = pl.station;
      if (q.verdict == Verdict8::PartnerBusted) detail = std::string(pl.text(p.worked));
    }
    t << csv(partner) << "," << partnerQso << "," << minutes << "," << csv(detail) << ","
      << static_cast<std::int64_t>(q.points) << "," << static_cast<std::int64_t>(q.checkedPoints);
    t.line();
  }
}

// Writes qsos.csv into the new file `name`: each station's lines made on the
// threads, a few hundred stations at a time, and written in order.
void writeQsosCsv(const FileSystem& fs, CheckMade& made, const PathName& name, const Contest& c,
                  unsigned threads) {
  const auto file = std::make_unique<LineFile>(fs);
  bindName(*file, name);
  made.files.push_back(name);
  createNew(*file);
  writeText(*file,
            "call,qso,band,mode,date,time,worked,verdict,partner,partner_qso,minutes,detail,"
            "points,checked_points\r\n");
  constexpr std::size_t kAtOnce = 256;
  for (std::size_t from = 0; from < c.stations.size(); from += kAtOnce) {
    const std::size_t n = std::min(kAtOnce, c.stations.size() - from);
    std::vector<Text> parts(n);
    inParallel(n, threads,
               [&](std::size_t i) { qsosCsvOf(c, c.logs[c.stations[from + i]], parts[i]); });
    for (const Text& part : parts)
      writeText(*file, std::string_view(part.bytes));
  }
  closeFile(*file);
}

// The median, over the OK QSOs of `log`, of its minute minus the partner's.
std::optional<double> clockOffset(const Contest& c, const CheckLog& log) {
  std::vector<std::int64_t> d;
  for (const CheckQso& q : log.qsos) {
    if (q.verdict != Verdict8::Ok) continue;
    d.push_back(q.minute - c.logs[q.partnerLog].qsos[q.partnerQso].minute);
  }
  if (d.empty()) return std::nullopt;
  std::sort(d.begin(), d.end());
  const std::size_t n = d.size();
  return n % 2 == 1 ? static_cast<double>(d[n / 2])
                    : (static_cast<double>(d[n / 2 - 1]) + static_cast<double>(d[n / 2])) / 2;
}

std::string offsetText(std::optional<double> offset) {
  if (!offset) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f min", *offset);
  return text;
}

// The QSO line of a QSO as the report shows it.
std::string qsoText(const CheckLog& log, const CheckQso& q) {
  return std::string(log.text(q.date)) + " " + std::string(log.text(q.time)) + " " +
         padded(bandName(q.band) + " m", 5) + " " + padded(kModeNames[q.mode], 2) + " " +
         padded(log.text(q.worked), 12) + " sent " +
         padded(exchangeText(log, q.sentNumber, q.sentCode), 10) + " rcvd " +
         exchangeText(log, q.receivedNumber, q.receivedCode);
}

// "  none" when a list showed nothing.
void noneIfEmpty(Text& t, int shown) {
  if (shown != 0) return;
  t << "  none";
  t.line();
}

// The head of a station's report: its log, its scores and its verdicts.
void stationHead(Text& t, const CheckLog& log) {
  t << "Check of the log of " << log.station;
  t.line();
  t.line();
  t << "Category:       " << log.category;
  t.line();
  t << "File:           " << log.file;
  t.line();
  t << "Claimed score:  " << (log.claimed.empty() ? "(none)" : log.claimed);
  t.line();
  t << "Scored:         " << static_cast<std::int64_t>(log.scored)
    << "  (by the contest's rules, the log alone)";
  t.line();
  t << "Checked score:  " << static_cast<std::int64_t>(log.checked)
    << "  (the same rules over the QSOs the other logs confirm)";
  t.line();
  t << "QSOs:           " << static_cast<std::int64_t>(log.qsos.size());
  if (log.notJoined != 0)
    t << " (and " << static_cast<std::int64_t>(log.notJoined)
      << " QSO lines not read: another band or no callsign)";
  t.line();
  for (int v = 0; v < kVerdicts; ++v) {
    t << "  " << padded(kVerdictNames[v], 16) << static_cast<std::int64_t>(log.counts[v]);
    t.line();
  }
}

// A QSO that is not OK: its verdict and reason, its partner's line and what
// it cost.
void notOk(Text& t, const Contest& c, const CheckLog& log, const CheckQso& q) {
  const int v = static_cast<int>(q.verdict);
  t.line();
  t << "QSO " << static_cast<std::int64_t>(q.number) << ": " << qsoText(log, q);
  t.line();
  t << "  " << kVerdictNames[v] << ": " << kReasons[v];
  if (q.verdict == Verdict8::BustedCall)
    t << " (the right call is " << c.logs[q.partnerLog].station << ")";
  t.line();
  if (q.partnerLog != kNone) {
    const CheckLog& pl = c.logs[q.partnerLog];
    const CheckQso& p = pl.qsos[q.partnerQso];
    t << "  " << pl.station << "'s QSO " << static_cast<std::int64_t>(p.number) << ": "
      << qsoText(pl, p) << " (" << static_cast<std::int64_t>(p.minute - q.minute) << " min apart)";
    t.line();
  }
  t << "  Points: " << static_cast<std::int64_t>(q.points) << " claimed, "
    << static_cast<std::int64_t>(q.checkedPoints) << " checked";
  t.line();
}

std::string stationReport(const Contest& c, const CheckLog& log) {
  Text t;
  stationHead(t, log);
  t.line();
  t << "QSOs that are not OK:";
  t.line();
  int shown = 0;
  for (const CheckQso& q : log.qsos) {
    if (q.verdict == Verdict8::Ok) continue;
    ++shown;
    notOk(t, c, log, q);
  }
  noneIfEmpty(t, shown);
  t.line();
  t << "QSOs of other logs with " << log.station << " that were removed:";
  t.line();
  for (const auto& [l, i] : log.removedNamingIt) {
    const CheckLog& other = c.logs[l];
    const CheckQso& q = other.qsos[i];
    t << "  " << other.station << " QSO " << static_cast<std::int64_t>(q.number) << ": "
      << qsoText(other, q) << "  " << kVerdictNames[static_cast<int>(q.verdict)];
    t.line();
  }
  noneIfEmpty(t, static_cast<int>(log.removedNamingIt.size()));
  return t.bytes;
}

// The files of LOGS, each with what it was found to be.
void filesRead(Text& t, const Contest& c) {
  t << "Files read:";
  t.line();
  static constexpr std::string_view kKinds[] = {"log of ", "not a Cabrillo log", "no callsign",
                                                "passed over (not a file)"};
  for (const CheckLog& log : c.logs) {
    t << "  " << padded(log.file, 24) << " " << kKinds[static_cast<int>(log.kind)];
    if (log.kind == LogKind::Station) t << log.station;
    t.line();
  }
}

// The stations by category, each category by checked score.
void ranking(Text& t, const Contest& c) {
  t << "Results by category and checked score:";
  t.line();
  std::vector<std::uint32_t> ranked = c.stations;
  std::stable_sort(ranked.begin(), ranked.end(), [&](std::uint32_t a, std::uint32_t b) {
    const CheckLog& la = c.logs[a];
    const CheckLog& lb = c.logs[b];
    if (la.category != lb.category) return la.category < lb.category;
    return la.checked > lb.checked;
  });
  std::string category = "\n";
  int place = 0;
  for (const std::uint32_t l : ranked) {
    const CheckLog& log = c.logs[l];
    if (log.category != category) {
      category = log.category;
      place = 0;
      t.line();
      t << "  " << (category.empty() ? "(no category)" : category);
      t.line();
    }
    char row[160];
    std::snprintf(row, sizeof row, "  %4d. %-12s checked %7d  scored %7d  claimed %s", ++place,
                  log.station.c_str(), log.checked, log.scored,
                  log.claimed.empty() ? "-" : log.claimed.c_str());
    t << row;
    t.line();
  }
}

// The QSOs of all logs, and of each verdict.
void totals(Text& t, const Contest& c) {
  t << "Totals:";
  t.line();
  std::uint64_t totals[kVerdicts] = {}, all = 0;
  for (const std::uint32_t l : c.stations) {
    for (int v = 0; v < kVerdicts; ++v)
      totals[v] += c.logs[l].counts[v];
    all += c.logs[l].qsos.size();
  }
  t << "  QSOs            " << static_cast<std::int64_t>(all);
  t.line();
  for (int v = 0; v < kVerdicts; ++v) {
    t << "  " << padded(kVerdictNames[v], 16) << static_cast<std::int64_t>(totals[v]);
    t.line();
  }
}

// The ten stations most often not confirming others' QSOs.
void mostNil(Text& t, const Contest& c) {
  t << "Stations whose QSOs other logs most often hold and they do not (NIL against them):";
  t.line();
  std::vector<std::uint32_t> byNil = c.stations;
  std::stable_sort(byNil.begin(), byNil.end(), [&](std::uint32_t a, std::uint32_t b) {
    return c.logs[a].notConfirmed > c.logs[b].notConfirmed;
  });
  int shown = 0;
  for (const std::uint32_t l : byNil) {
    if (c.logs[l].notConfirmed == 0 || shown == 10) break;
    ++shown;
    t << "  " << padded(c.logs[l].station, 12) << " "
      << static_cast<std::int64_t>(c.logs[l].notConfirmed);
    t.line();
  }
  noneIfEmpty(t, shown);
}

// The logs with many QSOs no other log holds.
void manyUnique(Text& t, const Contest& c) {
  t << "Logs whose UNIQUE QSOs exceed 3 % of their QSOs:";
  t.line();
  int shown = 0;
  for (const std::uint32_t l : c.stations) {
    const CheckLog& log = c.logs[l];
    const std::uint32_t unique = log.counts[static_cast<int>(Verdict8::Unique)];
    if (log.qsos.empty() || unique * 100 <= log.qsos.size() * 3) continue;
    ++shown;
    char row[96];
    std::snprintf(row, sizeof row, "  %-12s %u of %zu (%.1f %%)", log.station.c_str(), unique,
                  log.qsos.size(), 100.0 * unique / static_cast<double>(log.qsos.size()));
    t << row;
    t.line();
  }
  noneIfEmpty(t, shown);
}

std::string committeeReport(const Contest& c, int window) {
  Text t;
  t << "The committee's check, a window of " << static_cast<std::int64_t>(window) << " minutes";
  t.line();
  t.line();
  filesRead(t, c);
  t.line();
  ranking(t, c);
  t.line();
  totals(t, c);
  t.line();
  mostNil(t, c);
  t.line();
  manyUnique(t, c);
  t.line();
  t << "Clock offsets (the median of a log's minute minus its partner's, over its OK QSOs):";
  t.line();
  for (const std::uint32_t l : c.stations) {
    t << "  " << padded(c.logs[l].station, 12) << " " << offsetText(clockOffset(c, c.logs[l]));
    t.line();
  }
  return t.bytes;
}

// Writes `bytes` into the new file `name` of OUT.
void writeOutFile(const FileSystem& fs, CheckMade& made, const PathName& name,
                  const std::string& bytes) {
  const auto file = std::make_unique<LineFile>(fs);
  bindName(*file, name);
  made.files.push_back(name);
  createNew(*file);
  writeText(*file, std::string_view(bytes));
  closeFile(*file);
}

PathName inFolder(const PathName& folder, std::string_view name) {
  std::string path(folder.view());
  if (!path.empty() && path.back() != '/') path += '/';
  return PathName(path + std::string(name));
}

}  // namespace

bool parseCheckArgs(const CommandLine& words, CheckArgs& args) {
  // The words after --check.
  int next = 2;
  if (words.count == 4) {
    const std::string_view w = argWord(words, 2);
    if (!w.starts_with("--window=")) return false;
    const std::string_view digits = w.substr(9);
    if (!allDigits(digits) || digits.size() > 4) return false;
    int n = 0;
    for (const char ch : digits)
      n = n * 10 + (ch - '0');
    if (n > 1440) return false;
    args.window = n;
    next = 3;
  } else if (words.count != 3) {
    return false;
  }
  args.logs = PathName(argWord(words, next));
  args.out = PathName(argWord(words, next + 1));
  return true;
}

void removeCheckOutput(const FileSystem& fs, const CheckMade& made) {
  std::uint16_t ignored = 0;
  for (auto it = made.files.rbegin(); it != made.files.rend(); ++it)
    fs.eraseEntry(*it, ignored);
  if (made.madeOut) {
    fs.removeFolder(inFolder(made.out, "stations"), ignored);
    fs.removeFolder(made.out, ignored);
  }
}

namespace {

// Refuses the check, before anything is made, with "Logs A and B ..." and
// the rest of the line.
[[noreturn]] void refuseLogs(const CheckLog& first, const CheckLog& second, std::string_view rest) {
  consoleWrite("Logs ");
  consoleWrite(first.file);
  consoleWrite(" and ");
  consoleWrite(second.file);
  consoleWriteLine(rest);
  stopRun(kExitRefused);
}

// Every entry of LOGS, in byte order of its name, each file read on the
// threads (links followed; a folder, a FIFO or any other kind never opened).
void readLogs(const FileSystem& fs, const PathName& logs, unsigned threads, Contest& c) {
  std::vector<std::string> names;
  checkFolderRead(fs.listFolder(logs, [&](std::string_view name) {
    if (name != "." && name != "..") names.emplace_back(name);
  }));
  std::sort(names.begin(), names.end());
  c.logs.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    c.logs[i].file = names[i];
    if (!fs.identityOfPath(inFolder(logs, names[i])).regular) c.logs[i].kind = LogKind::PassedOver;
  }
  consoleWriteLine("Reading the logs ...");
  inParallel(c.logs.size(), threads, [&](std::size_t i) {
    if (c.logs[i].kind == LogKind::PassedOver) return;
    readLog(fs, inFolder(logs, c.logs[i].file), c.logs[i]);
  });
}

// Refuses two logs of one station, or of one report name; then numbers the
// stations in byte order.
void numberStations(Contest& c) {
  std::unordered_map<std::string_view, std::size_t> firstOfStation;
  for (std::size_t i = 0; i < c.logs.size(); ++i) {
    const CheckLog& log = c.logs[i];
    if (log.kind != LogKind::Station) continue;
    const auto [it, added] = firstOfStation.emplace(log.station, i);
    if (!added) refuseLogs(c.logs[it->second], log, " are both of " + log.station + "!");
  }
  std::unordered_map<std::string, std::size_t> firstOfName;
  for (std::size_t i = 0; i < c.logs.size(); ++i) {
    CheckLog& log = c.logs[i];
    if (log.kind != LogKind::Station) continue;
    log.reportName =
        std::string(reportFileName(normaliseCallsign(ShortText(log.station)), ".txt").view());
    const auto [it, added] = firstOfName.emplace(log.reportName, i);
    if (!added) refuseLogs(c.logs[it->second], log, " give one report name!");
  }
  for (std::uint32_t i = 0; i < c.logs.size(); ++i) {
    if (c.logs[i].kind == LogKind::Station) c.stations.push_back(i);
  }
  std::sort(c.stations.begin(), c.stations.end(), [&](std::uint32_t a, std::uint32_t b) {
    return c.logs[a].station < c.logs[b].station;
  });
  for (std::uint32_t s = 0; s < c.stations.size(); ++s)
    c.stationNumbers.emplace(c.logs[c.stations[s]].station, s);
}

// How every log is judged: by the forms' mask, without round settings.
struct Judging {
  CountryTable country;
  LineRules rules;
  MaskColumns mask;
};

// Each log judged alone, then cross-checked, then judged again over the
// QSOs kept.
void judgeAndCrossCheck(Contest& c, const Judging& j, int window, unsigned threads) {
  consoleWriteLine("Judging and cross-checking ...");
  inParallel(c.stations.size(), threads, [&](std::size_t s) {
    CheckLog& log = c.logs[c.stations[s]];
    log.scored = judgeLog(log, j.country, j.rules, j.mask, false);
    // The station each QSO worked, where it sent a log.
    for (CheckQso& q : log.qsos)
      q.workedStation = stationOf(c, log.text(q.worked));
  });
  crossCheck(c, window, threads);
  inParallel(c.stations.size(), threads, [&](std::size_t s) {
    CheckLog& log = c.logs[c.stations[s]];
    log.checked = judgeLog(log, j.country, j.rules, j.mask, true);
    for (const CheckQso& q : log.qsos)
      ++log.counts[static_cast<int>(q.verdict)];
  });
  // For each station, the removed QSOs of other logs that name it.
  for (const std::uint32_t l : c.stations) {
    const CheckLog& log = c.logs[l];
    for (std::uint32_t i = 0; i < log.qsos.size(); ++i) {
      const CheckQso& q = log.qsos[i];
      if (!kRemoved[static_cast<int>(q.verdict)]) continue;
      const std::uint32_t named = q.workedStation;
      if (named != kNone && c.stations[named] != l)
        c.logs[c.stations[named]].removedNamingIt.emplace_back(l, i);
    }
  }
}

// OUT, made new and filled; the stations' reports and pages made on the
// threads a few hundred at a time and written in order.
void writeOut(const FileSystem& fs, const CheckArgs& args, const Contest& c, const Judging& j,
              unsigned threads, CheckMade& made) {
  std::uint16_t error = 0;
  made.out = args.out;
  if (!fs.makeFolder(args.out, error)) stopWithError(error, Where::current());
  made.madeOut = true;
  const PathName stations = inFolder(args.out, "stations");
  if (!fs.makeFolder(stations, error)) stopWithError(error, Where::current());
  writeOutFile(fs, made, inFolder(args.out, "results.csv"), resultsCsv(c));
  writeQsosCsv(fs, made, inFolder(args.out, "qsos.csv"), c, threads);
  constexpr std::size_t kReportsAtOnce = 256;
  for (std::size_t from = 0; from < c.stations.size(); from += kReportsAtOnce) {
    const std::size_t n = std::min(kReportsAtOnce, c.stations.size() - from);
    std::vector<std::string> reports(n), pages(n);
    inParallel(n, threads, [&](std::size_t i) {
      const CheckLog& log = c.logs[c.stations[from + i]];
      reports[i] = stationReport(c, log);
      pages[i] = stationPage(log, j.country, j.rules, j.mask);
    });
    for (std::size_t i = 0; i < n; ++i) {
      const CheckLog& log = c.logs[c.stations[from + i]];
      writeOutFile(fs, made, inFolder(stations, log.reportName), reports[i]);
      const std::string_view name(log.reportName);
      writeOutFile(fs, made,
                   inFolder(stations, std::string(name.substr(0, name.size() - 4)) + ".html"),
                   pages[i]);
    }
  }
  writeOutFile(fs, made, inFolder(args.out, "report.txt"), committeeReport(c, args.window));
}

}  // namespace

CheckCounts runCheck(const FileSystem& fs, const CheckArgs& args, const PathName& countryFile,
                     unsigned threads, CheckMade& made) {
  if (threads == 0) threads = coresOfMachine();
  if (!fs.isFolder(args.logs)) {
    consoleLine3("Folder ", args.logs.view(), " not found!");
    stopRun(kExitRefused);
  }
  std::uint16_t error = 0;
  const bool outThere = entryExists(fs, args.out, error);
  checkFolderRead(error);
  if (outThere) refuseOverwrite(args.out.view());
  Contest c;
  readLogs(fs, args.logs, threads, c);
  numberStations(c);
  const auto judging = std::make_unique<Judging>();
  if (std::any_of(c.stations.begin(), c.stations.end(),
                  [&](std::uint32_t l) { return !c.logs[l].qsos.empty(); }))
    readCountryFile(fs, countryFile, judging->country);
  judging->rules = lineRulesOf(Settings{}, ShortText(kFormsMask));
  judging->mask = columnsOf(ShortText(kFormsMask));
  judgeAndCrossCheck(c, *judging, args.window, threads);
  writeOut(fs, args, c, *judging, threads, made);
  CheckCounts counts;
  counts.logs = static_cast<std::uint32_t>(c.stations.size());
  for (const std::uint32_t l : c.stations)
    counts.qsos += c.logs[l].qsos.size();
  return counts;
}

}  // namespace qv
