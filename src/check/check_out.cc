#include "check/check_out.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "contest/bands.h"

namespace qv {

namespace {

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

}  // namespace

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

void appendQsosCsv(const Contest& c, const CheckLog& log, std::string& out) {
  Text t;
  t.bytes.swap(out);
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

}  // namespace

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

namespace {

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

}  // namespace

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

}  // namespace qv
