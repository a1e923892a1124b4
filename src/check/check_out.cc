#include "check/check_out.h"

#include <algorithm>
#include <optional>

#include "base/text_builder.h"
#include "contest/bands.h"

namespace qv {

namespace {

// The exchange of a QSO: its number, a blank when it has both, its code;
// filled with blanks to `width` columns.
void exchangeOf(TextBuilder& t, const CheckLog& log, Piece number, Piece code,
                std::size_t width = 0) {
  const std::size_t before = t.bytes.size();
  t << log.text(number);
  if (number.length != 0 && code.length != 0) t << ' ';
  t << log.text(code);
  const std::size_t written = t.bytes.size() - before;
  if (written < width) t.bytes.append(width - written, ' ');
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

}  // namespace

std::string resultsCsv(const Contest& c) {
  TextBuilder t;
  t << "call,category,file,qsos,claimed,scored,checked,ok,busted_exchange,busted_call,"
       "partner_busted,nil,unique,no_log";
  t.line();
  for (const std::uint32_t l : c.stations) {
    const CheckLog& log = c.logs[l];
    t.csv(log.station) << ',';
    t.csv(log.category) << ',';
    t.csv(log.file) << ',' << log.qsos.size() << ',';
    t.csv(log.claimed) << ',' << log.scored << ',' << log.checked;
    for (const std::uint32_t n : log.counts)
      t << ',' << n;
    t.line();
  }
  return std::move(t.bytes);
}

void appendQsosCsv(const Contest& c, const CheckLog& log, std::string& out) {
  TextBuilder t;
  t.bytes.swap(out);
  for (const CheckQso& q : log.qsos) {
    t.csv(log.station) << ',' << q.number << ',' << bandNameOf(q.band) << ',' << modeNameOf(q)
                       << ',';
    t.csv(log.text(q.date)) << ',';
    t.csv(log.text(q.time)) << ',';
    t.csv(log.text(q.worked)) << ',' << kVerdictNames[static_cast<int>(q.verdict)] << ',';
    if (q.partnerLog == kNone) {
      t << ",,,,";
    } else {
      const CheckLog& pl = c.logs[q.partnerLog];
      const CheckQso& p = pl.qsos[q.partnerQso];
      t.csv(pl.station) << ',' << p.number << ',' << p.minute - q.minute << ',';
      if (q.verdict == Verdict8::BustedExchange) {
        const std::string_view number = pl.text(p.sentNumber), code = pl.text(p.sentCode);
        // The two parts and the blank between them as one field.
        if (number.find_first_of(",\"\r\n") == std::string_view::npos &&
            code.find_first_of(",\"\r\n") == std::string_view::npos) {
          t << number << ' ' << code;
        } else {
          t.csv(std::string(number) + " " + std::string(code));
        }
      } else if (q.verdict == Verdict8::BustedCall) {
        t.csv(pl.station);
      } else if (q.verdict == Verdict8::PartnerBusted) {
        t.csv(pl.text(p.worked));
      }
      t << ',';
    }
    t << q.points << ',' << q.checkedPoints;
    t.line();
  }
  out.swap(t.bytes);
}

namespace {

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

void offsetOf(TextBuilder& t, std::optional<double> offset) {
  if (!offset) {
    t << "none";
    return;
  }
  t.fixed(*offset, 1, true) << " min";
}

// The QSO line of a QSO as the report shows it.
void qsoOf(TextBuilder& t, const CheckLog& log, const CheckQso& q) {
  t << log.text(q.date) << ' ' << log.text(q.time) << ' ';
  const std::string_view band = bandNameOf(q.band);
  t << band << " m";
  if (band.size() + 2 < 5) t.bytes.append(5 - band.size() - 2, ' ');
  t << ' ';
  t.left(modeNameOf(q), 2) << ' ';
  t.left(log.text(q.worked), 12) << " sent ";
  exchangeOf(t, log, q.sentNumber, q.sentCode, 10);
  t << " rcvd ";
  exchangeOf(t, log, q.receivedNumber, q.receivedCode);
}

// "  none" when a list showed nothing.
void noneIfEmpty(TextBuilder& t, int shown) {
  if (shown != 0) return;
  t << "  none";
  t.line();
}

// The head of a station's report: its log, its scores and its verdicts.
void stationHead(TextBuilder& t, const CheckLog& log) {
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
    (t << "  ").left(kVerdictNames[v], 16) << log.counts[v];
    t.line();
  }
}

// A QSO that is not OK: its verdict and reason, its partner's line and what
// it cost.
void notOk(TextBuilder& t, const Contest& c, const CheckLog& log, const CheckQso& q) {
  const int v = static_cast<int>(q.verdict);
  t.line();
  t << "QSO " << q.number << ": ";
  qsoOf(t, log, q);
  t.line();
  t << "  " << kVerdictNames[v] << ": " << kReasons[v];
  if (q.verdict == Verdict8::BustedCall)
    t << " (the right call is " << c.logs[q.partnerLog].station << ")";
  t.line();
  if (q.partnerLog != kNone) {
    const CheckLog& pl = c.logs[q.partnerLog];
    const CheckQso& p = pl.qsos[q.partnerQso];
    t << "  " << pl.station << "'s QSO " << p.number << ": ";
    qsoOf(t, pl, p);
    t << " (" << p.minute - q.minute << " min apart)";
    t.line();
  }
  t << "  Points: " << static_cast<std::int64_t>(q.points) << " claimed, "
    << static_cast<std::int64_t>(q.checkedPoints) << " checked";
  t.line();
}

}  // namespace

std::string stationReport(const Contest& c, const CheckLog& log) {
  TextBuilder t;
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
    t << "  " << other.station << " QSO " << q.number << ": ";
    qsoOf(t, other, q);
    t << "  " << kVerdictNames[static_cast<int>(q.verdict)];
    t.line();
  }
  noneIfEmpty(t, static_cast<int>(log.removedNamingIt.size()));
  return std::move(t.bytes);
}

namespace {

// The files of LOGS, each with what it was found to be.
void filesRead(TextBuilder& t, const Contest& c) {
  t << "Files read:";
  t.line();
  static constexpr std::string_view kKinds[] = {"log of ", "not a Cabrillo log", "no callsign",
                                                "passed over (not a file)"};
  for (const CheckLog& log : c.logs) {
    (t << "  ").left(log.file, 24) << " " << kKinds[static_cast<int>(log.kind)];
    if (log.kind == LogKind::Station) t << log.station;
    t.line();
  }
}

// The stations by category, each category by checked score.
void ranking(TextBuilder& t, const Contest& c) {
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
    t << "  ";
    t.right(++place, 4) << ". ";
    t.left(log.station, 12) << " checked ";
    t.right(log.checked, 7) << "  scored ";
    t.right(log.scored, 7) << "  claimed " << (log.claimed.empty() ? "-" : log.claimed);
    t.line();
  }
}

// The QSOs of all logs, and of each verdict.
void totals(TextBuilder& t, const Contest& c) {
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
    (t << "  ").left(kVerdictNames[v], 16) << totals[v];
    t.line();
  }
}

// The ten stations most often not confirming others' QSOs.
void mostNil(TextBuilder& t, const Contest& c) {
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
    (t << "  ").left(c.logs[l].station, 12) << " " << c.logs[l].notConfirmed;
    t.line();
  }
  noneIfEmpty(t, shown);
}

// The logs with many QSOs no other log holds.
void manyUnique(TextBuilder& t, const Contest& c) {
  t << "Logs whose UNIQUE QSOs exceed 3 % of their QSOs:";
  t.line();
  int shown = 0;
  for (const std::uint32_t l : c.stations) {
    const CheckLog& log = c.logs[l];
    const std::uint32_t unique = log.counts[static_cast<int>(Verdict8::Unique)];
    if (log.qsos.empty() || unique * 100 <= log.qsos.size() * 3) continue;
    ++shown;
    (t << "  ").left(log.station, 12) << " " << unique << " of " << log.qsos.size() << " (";
    t.fixed(100.0 * unique / static_cast<double>(log.qsos.size()), 1) << " %)";
    t.line();
  }
  noneIfEmpty(t, shown);
}

}  // namespace

std::string committeeReport(const Contest& c, int window) {
  TextBuilder t;
  t << "The committee's check, a window of " << window << " minutes";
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
    (t << "  ").left(c.logs[l].station, 12) << " ";
    offsetOf(t, clockOffset(c, c.logs[l]));
    t.line();
  }
  return std::move(t.bytes);
}

}  // namespace qv
