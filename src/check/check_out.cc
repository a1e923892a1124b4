/*
 * Turns a cross-checked contest into text: CSV rows of stations and QSOs, a plain report for one
 * station and one for the committee. The contest is only read here, so verdicts, counts, partners
 * and both judgings' scores must be set before. The numbers in `c.stations` index `c.logs`, and a
 * QSO's `partnerLog` and `partnerQso` lead on to the QSO it was matched with. The functions at the
 * end gather and sort ranking, clock offsets, missing logs and busted calls as plain data, which
 * the report functions then lay out line by line.
 */
#include "check/check_out.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "base/text_builder.h"
#include "contest/bands.h"

namespace qv {

namespace {

// The exchange of a QSO: its number, a blank when it has both, its code;
// filled with blanks to `width` columns.
void exchangeOf(TextBuilder& t, const CheckLog& log, Piece number, Piece code,
                std::size_t width = 0) {
  // The builder already holds the start of the line, so the width is measured from here. Number
  // "12" and code "ABC" make 6 bytes and get 4 blanks for a width of 10; a longer exchange is not
  // cut.
  const std::size_t before = t.bytes.size();
  t << log.text(number);
  if (number.length != 0 && code.length != 0) t << ' ';
  t << log.text(code);
  const std::size_t written = t.bytes.size() - before;
  if (written < width) t.bytes.append(width - written, ' ');
}

// Indexed by Verdict8, so the order must stay that of the enum.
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

// One row for each station's log, in the order of `c.stations`, not by rank. The verdict columns
// of the heading are written by hand while the rows loop over `counts`, so both must keep the
// order of Verdict8.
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
  // `bytes` is a member of a local, which a plain return would copy; the move hands its buffer
  // over.
  return std::move(t.bytes);
}

// Appends a row for each QSO of `log` to `out`, without a heading. The text so far is swapped into
// the builder and back at the end, so a file built log by log is not copied each time; until the
// second swap `out` does not hold it.
void appendQsosCsv(const Contest& c, const CheckLog& log, std::string& out) {
  TextBuilder t;
  t.bytes.swap(out);
  for (const CheckQso& q : log.qsos) {
    t.csv(log.station) << ',' << q.number << ',' << bandNameOf(q.band) << ',' << modeNameOf(q)
                       << ',';
    t.csv(log.text(q.date())) << ',';
    t.csv(log.text(q.time())) << ',';
    t.csv(log.text(q.worked())) << ',' << kVerdictNames[static_cast<int>(q.verdict)] << ',';
    // Both branches must fill the same four columns: partner, its QSO number, minutes apart and a
    // detail that depends on the verdict. Without a partner the first three stay empty, and only
    // an own call has a detail.
    if (q.partnerLog == kNone) {
      t << (ownCall(c, log, q) ? ",,,OWN-CALL," : ",,,,");
    } else {
      const CheckLog& pl = c.logs[q.partnerLog];
      const CheckQso& p = pl.qsos[q.partnerQso];
      // Partner minus own, so 3 means the partner logged the QSO three minutes later.
      // clockOffsetOf subtracts the other way round.
      t.csv(pl.station) << ',' << p.number << ',' << p.minute - q.minute << ',';
      // The detail is what should have been logged: the exchange as the partner sent it. The blank
      // is written even if one part is empty.
      if (q.verdict == Verdict8::BustedExchange) {
        const std::string_view number = pl.text(p.sentNumber()), code = pl.text(p.sentCode());
        // The two parts and the blank between them as one field.
        if (number.find_first_of(",\"\r\n") == std::string_view::npos &&
            code.find_first_of(",\"\r\n") == std::string_view::npos) {
          // With no comma, quote or line end in either part, the field needs no quoting and no
          // joined string has to be built.
          t << number << ' ' << code;
        } else {
          t.csv(std::string(number) + " " + std::string(code));
        }
      } else if (q.verdict == Verdict8::BustedCall) {
        t.csv(pl.station);
      } else if (q.verdict == Verdict8::PartnerBusted) {
        // The partner's own miscopy of this station's call.
        t.csv(pl.text(p.worked()));
      } else if (q.verdict == Verdict8::Nil) {
        // A NIL with a partner is a near miss: the partner's QSO exists, but too far away in time.
        t << "OUTSIDE-WINDOW";
      }
      t << ',';
    }
    t << q.points << ',' << q.checkedPoints;
    t.line();
  }
  out.swap(t.bytes);
}

namespace {}  // namespace

// The median of the minutes between a log's QSOs and their partners', so that a few wrong times
// hardly move it. With no usable pair it returns before `known` is set.
ClockOffset clockOffsetOf(const Contest& c, const CheckLog& log) {
  std::vector<std::int64_t> d;
  for (const CheckQso& q : log.qsos) {
    if (q.partnerLog == kNone) continue;
    // Positive when this log's clock is ahead: 1207 here against 1200 at the partner gives 7.
    const std::int64_t apart = q.minute - c.logs[q.partnerLog].qsos[q.partnerQso].minute;
    // An OK QSO's partner, or a NIL's near miss within an hour.
    if (q.verdict == Verdict8::Ok || (q.verdict == Verdict8::Nil && std::llabs(apart) <= 60))
      d.push_back(apart);
  }
  ClockOffset o;
  o.qsos = static_cast<std::uint32_t>(d.size());
  if (d.empty()) return o;
  std::sort(d.begin(), d.end());
  const std::size_t n = d.size();
  o.known = true;
  // An odd count takes the middle value, an even one the mean of the middle two: 2 and 5 give 3.5.
  o.minutes = n % 2 == 1 ? static_cast<double>(d[n / 2])
                         : (static_cast<double>(d[n / 2 - 1]) + static_cast<double>(d[n / 2])) / 2;
  return o;
}

namespace {

// "+7.0 min from 12 QSOs", or "none".
void offsetOf(TextBuilder& t, const ClockOffset& o) {
  if (!o.known) {
    t << "none";
    return;
  }
  t.fixed(o.minutes, 1, true) << " min from " << o.qsos << (o.qsos == 1 ? " QSO" : " QSOs");
}

// True when `o` is off by more than the window: its size over it, and three
// QSOs at least behind it.
bool offBeyond(const ClockOffset& o, int window) {
  // Strictly over the window, in either direction: with a window of 5, an offset of -5.0 is still
  // within it and -5.5 is not.
  return o.known && o.qsos >= 3 && std::fabs(o.minutes) > window;
}

// The QSO line of a QSO as the report shows it.
void qsoOf(TextBuilder& t, const CheckLog& log, const CheckQso& q) {
  t << log.text(q.date()) << ' ' << log.text(q.time()) << ' ';
  const std::string_view band = bandNameOf(q.band);
  t << band << " m";
  // Pads band and unit to five columns: a two-byte name gets one blank, a three-byte name none.
  // The test comes first because the unsigned subtraction would wrap for a longer name.
  if (band.size() + 2 < 5) t.bytes.append(5 - band.size() - 2, ' ');
  t << ' ';
  t.left(modeNameOf(q), 2) << ' ';
  t.left(log.text(q.worked()), 12) << " sent ";
  exchangeOf(t, log, q.sentNumber(), q.sentCode(), 10);
  t << " rcvd ";
  exchangeOf(t, log, q.receivedNumber(), q.receivedCode());
}

// "N minute(s)".
void minutesOf(TextBuilder& t, std::int64_t n) {
  t << n << (n == 1 ? " minute" : " minutes");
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
  // Every verdict gets its line, even with a count of zero.
  for (int v = 0; v < kVerdicts; ++v) {
    (t << "  ").left(kVerdictNames[v], 16) << log.counts[v];
    t.line();
  }
}

// A removed QSO: its verdict and reason, its partner's QSO or for a NIL its
// near miss, and what it cost.
void removedQso(TextBuilder& t, const Contest& c, const CheckLog& log, const CheckQso& q,
                int window) {
  const int v = static_cast<int>(q.verdict);
  t.line();
  t << "QSO " << q.number << ": ";
  qsoOf(t, log, q);
  t.line();
  t << "  " << kVerdictNames[v] << ": "
    << (ownCall(c, log, q) ? "you logged your own call" : kReasons[v]);
  // A busted call must have its partner set: the log is looked up here before the test for kNone
  // below.
  if (q.verdict == Verdict8::BustedCall)
    t << " (the right call is " << c.logs[q.partnerLog].station << ")";
  t.line();
  if (q.partnerLog != kNone) {
    const CheckLog& pl = c.logs[q.partnerLog];
    const CheckQso& p = pl.qsos[q.partnerQso];
    // Partner minus own: the sign picks "before" or "after", and the near miss prints the size
    // alone.
    const std::int64_t apart = p.minute - q.minute;
    if (q.verdict == Verdict8::Nil) {
      // The near miss, outside the window.
      t << "  " << pl.station << "'s QSO " << p.number << " at " << pl.text(p.time()) << ", ";
      minutesOf(t, std::llabs(apart));
      t << (apart < 0 ? " before" : " after") << " yours: outside the window of ";
      minutesOf(t, window);
      t.line();
      t << "    ";
      qsoOf(t, pl, p);
    } else {
      t << "  " << pl.station << "'s QSO " << p.number << ": ";
      qsoOf(t, pl, p);
      t << " (" << apart << " min apart)";
    }
    t.line();
  }
  // "Claimed" here is what judgeScored gave the QSO by the rules, not a part of the header's
  // claimed score.
  t << "  Points: " << q.points << " claimed, " << q.checkedPoints << " checked";
  t.line();
}

}  // namespace

// Lists what the station lost, what others lost by QSOs with it, its clock offset, and what it
// kept unconfirmed. The window only words the report and flags the clock; the verdicts are taken
// as they stand.
std::string stationReport(const Contest& c, const CheckLog& log, int window) {
  TextBuilder t;
  stationHead(t, log);
  t.line();
  t << "QSOs removed from the checked score:";
  t.line();
  int shown = 0;
  for (const CheckQso& q : log.qsos) {
    if (!kRemoved[static_cast<int>(q.verdict)]) continue;
    ++shown;
    removedQso(t, c, log, q, window);
  }
  noneIfEmpty(t, shown);
  t.line();
  t << "QSOs of other logs with " << log.station << " that were removed:";
  t.line();
  // Each pair indexes `c.logs` directly, then the QSOs of that log.
  for (const auto& [l, i] : log.removedNamingIt) {
    const CheckLog& other = c.logs[l];
    const CheckQso& q = other.qsos[i];
    t << "  " << other.station << " QSO " << q.number << ": ";
    qsoOf(t, other, q);
    t << "  " << kVerdictNames[static_cast<int>(q.verdict)];
    t.line();
  }
  noneIfEmpty(t, static_cast<int>(log.removedNamingIt.size()));
  t.line();
  t << "Clock offset (your minute minus your partners', the median): ";
  const ClockOffset offset = clockOffsetOf(c, log);
  offsetOf(t, offset);
  if (offBeyond(offset, window)) t << ", more than the window of " << window << " minutes";
  t.line();
  t.line();
  t << "QSOs kept that no other log confirms:";
  t.line();
  shown = 0;
  for (const CheckQso& q : log.qsos) {
    // kRemoved is false for these two verdicts, so they still count in the checked score and no
    // QSO stands in both this list and the first.
    if (q.verdict != Verdict8::Unique && q.verdict != Verdict8::NoLog) continue;
    ++shown;
    t << "  QSO " << q.number << ": ";
    qsoOf(t, log, q);
    t << "  " << kVerdictNames[static_cast<int>(q.verdict)] << ": "
      << kReasons[static_cast<int>(q.verdict)];
    t.line();
  }
  noneIfEmpty(t, shown);
  return std::move(t.bytes);
}

namespace {

// The files of LOGS, each with what it was found to be.
void filesRead(TextBuilder& t, const Contest& c) {
  t << "Logs read: " << c.stations.size() << "; files passed over:";
  t.line();
  // Indexed by LogKind; the first is empty because station logs are skipped below.
  static constexpr std::string_view kKinds[] = {"", "not a Cabrillo log", "no callsign",
                                                "passed over (not a file)"};
  int shown = 0;
  for (const CheckLog& log : c.logs) {
    if (log.kind == LogKind::Station) continue;
    ++shown;
    (t << "  ").left(log.file, 24) << " " << kKinds[static_cast<int>(log.kind)];
    t.line();
  }
  noneIfEmpty(t, shown);
}

// The stations by category, each category by checked score.
void ranking(TextBuilder& t, const Contest& c) {
  t << "Results by category and checked score:";
  t.line();
  const auto row = [&](const CheckLog& log, int place) {
    t << "  ";
    if (place > 0) {
      t.right(place, 4) << ". ";
    } else {
      // As wide as a place of four columns with its point and blank, so check logs line up with
      // ranked ones.
      t << "      ";
    }
    t.left(log.station, 12) << " checked ";
    t.right(log.checked, 7) << "  scored ";
    t.right(log.scored, 7) << "  claimed " << (log.claimed.empty() ? "-" : log.claimed);
    t.line();
  };
  // No log's category can equal this, since categoryValue lets no byte below 32 through. So even
  // an empty category, which sorts first, gets its heading.
  std::string category = "\n";
  int place = 0;
  for (const std::uint32_t l : rankingOf(c)) {
    const CheckLog& log = c.logs[l];
    // Skipped before the category is compared, so that a category of check logs alone leaves no
    // empty heading.
    if (isCheckLog(log)) continue;
    if (log.category != category) {
      category = log.category;
      place = 0;
      t.line();
      t << "  " << (category.empty() ? "(no category)" : category);
      t.line();
    }
    // Equal checked scores do not share a place; they take successive ones in the order rankingOf
    // gives.
    row(log, ++place);
  }
  // Check logs apart, without places.
  bool any = false;
  for (const std::uint32_t l : rankingOf(c)) {
    if (!isCheckLog(c.logs[l])) continue;
    if (!any) {
      t.line();
      t << "  Check logs";
      t.line();
    }
    any = true;
    row(c.logs[l], 0);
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
  // Stable, so stations with equal counts stay in the order of `c.stations`, which also decides
  // who makes the last of the ten lines.
  std::stable_sort(byNil.begin(), byNil.end(), [&](std::uint32_t a, std::uint32_t b) {
    return c.logs[a].notConfirmed > c.logs[b].notConfirmed;
  });
  int shown = 0;
  for (const std::uint32_t l : byNil) {
    // The counts fall, so the first zero ends the list.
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
    // Compared in whole numbers to keep the limit exact: 3 of 100 gives 300 against 300 and is
    // left out, 4 of 100 is listed.
    if (log.qsos.empty() || unique * 100 <= log.qsos.size() * 3) continue;
    ++shown;
    (t << "  ").left(log.station, 12) << " " << unique << " of " << log.qsos.size() << " (";
    t.fixed(100.0 * unique / static_cast<double>(log.qsos.size()), 1) << " %)";
    t.line();
  }
  noneIfEmpty(t, shown);
}

}  // namespace

// The clock offsets that are not 0, largest first, then the logs whose
// clock is off by more than the window.
void clocks(TextBuilder& t, const Contest& c, int window) {
  t << "Clock offsets (a log's minute minus its partners', the median over its OK QSOs and its "
       "NILs' near misses within 60 minutes):";
  t.line();
  // Both lists below draw on this one result, so the second is a part of the first in the same
  // order.
  const std::vector<StationOffset> offsets = clockOffsetsOf(c);
  for (const StationOffset& o : offsets) {
    (t << "  ").left(c.logs[o.log].station, 12) << " ";
    offsetOf(t, o.offset);
    t.line();
  }
  noneIfEmpty(t, static_cast<int>(offsets.size()));
  t.line();
  t << "Logs whose clock is off by more than the window of " << window << " minutes:";
  t.line();
  int shown = 0;
  for (const StationOffset& o : offsets) {
    if (!offBeyond(o.offset, window)) continue;
    ++shown;
    (t << "  ").left(c.logs[o.log].station, 12) << " ";
    offsetOf(t, o.offset);
    t.line();
  }
  noneIfEmpty(t, shown);
}

std::string committeeReport(const Contest& c, int window) {
  TextBuilder t;
  t << "The committee's check, a window of " << window << " minutes";
  t.line();
  t.line();
  ranking(t, c);
  t.line();
  filesRead(t, c);
  t.line();
  totals(t, c);
  t.line();
  mostNil(t, c);
  t.line();
  manyUnique(t, c);
  t.line();
  clocks(t, c, window);
  t.line();
  t << "Calls without a log found in at least 3 logs:";
  t.line();
  const std::vector<CallWithoutLog> calls = callsWithoutLogOf(c);
  for (const CallWithoutLog& w : calls) {
    (t << "  ").left(w.call, 12) << " " << w.qsos << " QSOs in " << w.logs << " logs";
    t.line();
  }
  noneIfEmpty(t, static_cast<int>(calls.size()));
  t.line();
  t << "Busted calls (the call logged, the right call, how often):";
  t.line();
  const std::vector<BustedCall> busted = bustedCallsOf(c);
  for (const BustedCall& b : busted) {
    (t << "  ").left(b.logged, 12) << " ";
    t.left(b.right, 12) << " " << b.times;
    t.line();
  }
  noneIfEmpty(t, static_cast<int>(busted.size()));
  return std::move(t.bytes);
}

// Gives indexes into `c.logs`, check logs included, which callers set apart with isCheckLog.
// Callers start a new heading whenever the category changes, so each category must stay in one
// run. Equal scores keep the order of `c.stations`.
std::vector<std::uint32_t> rankingOf(const Contest& c) {
  std::vector<std::uint32_t> ranked = c.stations;
  std::stable_sort(ranked.begin(), ranked.end(), [&](std::uint32_t a, std::uint32_t b) {
    const CheckLog& la = c.logs[a];
    const CheckLog& lb = c.logs[b];
    if (la.category != lb.category) return la.category < lb.category;
    return la.checked > lb.checked;
  });
  return ranked;
}

bool isCheckLog(const CheckLog& log) {
  // readCheckLog stores categories in upper case, so one spelling is enough; the word may stand
  // anywhere among the joined parts.
  return log.category.find("CHECKLOG") != std::string::npos;
}

bool ownCall(const Contest& c, const CheckLog& log, const CheckQso& q) {
  // `workedStation` is a place in `c.stations`, not in `c.logs`, hence the double lookup. The
  // calls are compared, not the indexes.
  return q.workedStation != kNone && c.logs[c.stations[q.workedStation]].station == log.station;
}

std::vector<StationOffset> clockOffsetsOf(const Contest& c) {
  std::vector<StationOffset> offsets;
  for (const std::uint32_t l : c.stations) {
    const ClockOffset o = clockOffsetOf(c, c.logs[l]);
    if (o.known && o.minutes != 0) offsets.push_back({l, o});
  }
  std::stable_sort(offsets.begin(), offsets.end(),
                   [](const StationOffset& a, const StationOffset& b) {
                     // By size without sign: -9 comes before +7.
                     return std::fabs(a.offset.minutes) > std::fabs(b.offset.minutes);
                   });
  return offsets;
}

// The map's keys are views into the logs' own texts, so no call is copied until it is known to be
// listed.
std::vector<CallWithoutLog> callsWithoutLogOf(const Contest& c) {
  // Each call's QSOs and the logs they stand in; the logs come in order.
  std::unordered_map<std::string_view, CallWithoutLog> byCall;
  for (const std::uint32_t l : c.stations) {
    const CheckLog& log = c.logs[l];
    for (const CheckQso& q : log.qsos) {
      if (q.verdict != Verdict8::NoLog) continue;
      CallWithoutLog& w = byCall[log.text(q.worked())];
      // A log is counted at the call's first QSO in it, which works because each log is finished
      // before the next begins. Two QSOs in one log and one in another give 3 QSOs in 2 logs, too
      // few to be listed.
      if (w.qsos++ == 0 || w.lastLog != l) ++w.logs;
      w.lastLog = l;
    }
  }
  std::vector<CallWithoutLog> calls;
  for (auto& [call, w] : byCall) {
    if (w.logs < 3) continue;
    w.call = std::string(call);
    calls.push_back(w);
  }
  std::sort(calls.begin(), calls.end(), [](const CallWithoutLog& a, const CallWithoutLog& b) {
    if (a.qsos != b.qsos) return a.qsos > b.qsos;
    if (a.logs != b.logs) return a.logs > b.logs;
    // The map yields its calls in no set order; as each call occurs once, this last comparison
    // makes the result the same on every run.
    return a.call < b.call;
  });
  return calls;
}

// Counts each pair of logged and right call. The ordered map yields the pairs by call, and the
// stable sort keeps that order among pairs seen equally often. As in removedQso, a busted call
// must have its partner set.
std::vector<BustedCall> bustedCallsOf(const Contest& c) {
  std::map<std::pair<std::string, std::string>, std::uint32_t> times;
  for (const std::uint32_t l : c.stations) {
    const CheckLog& log = c.logs[l];
    for (const CheckQso& q : log.qsos) {
      if (q.verdict == Verdict8::BustedCall)
        ++times[{std::string(log.text(q.worked())), c.logs[q.partnerLog].station}];
    }
  }
  std::vector<BustedCall> busted;
  for (const auto& [calls, n] : times)
    busted.push_back({calls.first, calls.second, n});
  std::stable_sort(busted.begin(), busted.end(),
                   [](const BustedCall& a, const BustedCall& b) { return a.times > b.times; });
  return busted;
}

}  // namespace qv
