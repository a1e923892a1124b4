#include "scoring/judge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/ascii.h"
#include "contest/bands.h"
#include "contest/calendar.h"
#include "contest/regions.h"
#include "scoring/minute_stamp.h"
#include "scoring/work_file_line.h"

namespace qv {

QsoFacts factsOf(const QsoFields& q, const ShortText& countryPrefix) {
  QsoFacts f;
  f.band = q.band;
  f.now = minuteStampOf(q.dateTime);
  f.hour = subview(q.dateTime, 12, 2);
  f.period = periodOfHour(f.hour);
  // The country prefix takes exactly four columns: cut, or filled with blanks
  // (set by two moves; with the period's test of the hour's first digit, a
  // whole run of a 20,000-QSO log takes 2.7 % fewer instructions, callgrind).
  const int n = std::min(countryPrefix.size(), 4);
  std::memcpy(f.prefix.chars, "    ", 4);
  std::memcpy(f.prefix.chars, countryPrefix.chars, static_cast<std::size_t>(n));
  f.prefix.length = 4;
  return f;
}

namespace {

// The first of the period rules that refuses the QSO: phone counts only in
// the first period, CW only in the third.
Cause periodCauseOf(const QsoFields& q, const QsoFacts& f) {
  if (f.period == kNoPeriod) return Cause::OutsidePeriods;
  if (sameBytes(q.mode.view(), "PH") && f.period != kPhonePeriod) return Cause::PhoneOutside1;
  if (sameBytes(q.mode.view(), "CW") && f.period != kCwPeriod) return Cause::CwOutside3;
  return Cause::None;
}

// The first of the rules that make the QSO a check QSO.
Cause checkCauseOf(const QsoFields& q, const QsoFacts& f, const ShortText& category) {
  if (containsText(category, "CHECKLOG")) return Cause::CheckLog;
  if (f.band == 0) return Cause::NoBand;  // nothing to compare it with
  if (q.rxCode.empty() || q.rxNumber.empty()) return Cause::NoExchange;
  if (sameBytes(f.prefix.view(), "????")) return Cause::NoCountry;
  if (containsText(f.prefix, kRegionCountry) && !isRegionCode(q.rxCode.view()))
    return Cause::NotRegion;
  return Cause::None;
}

}  // namespace

RuleChecks checkRules(const QsoFields& q, const QsoFacts& f, const ShortText& category) {
  RuleChecks c;
  c.periodCause = periodCauseOf(q, f);
  c.outOfPeriod = c.periodCause != Cause::None;
  c.checkCause = checkCauseOf(q, f, category);
  c.checkLogOnly = c.checkCause != Cause::None;
  return c;
}

BandMove moveBand(const QsoFacts& f, RunTotals& t) {
  BandMove m;
  const int b = f.band;
  if (b != 0) {
    if (b != t.lastBand) t.bandEntryStamp[b - 1] = f.now;
    for (int i = 1; i <= kBands; ++i) {
      if (i != b && std::abs(f.now - t.bandEntryStamp[i - 1]) < 5) m.hopWithin5Min = true;
    }
    if (sameBytes(f.hour, t.lastHour.view())) {
      if (b != t.lastBand) ++t.bandChangesInHour;
    } else {
      // The first QSO of a new hour starts the count again, band change or not.
      t.bandChangesInHour = 0;
    }
    t.lastBand = b;
    t.lastHour.assign(f.hour);
  }
  // A QSO of no band moves nothing, but the count of the hour still holds.
  m.tooManyChanges = t.bandChangesInHour > 15;
  return m;
}

WorkFileKeys workFileKeys(const QsoFields& q, const QsoFacts& f) {
  WorkFileKeys k;
  const std::string_view periodText(&f.period, 1);
  TextPen repeatPen(k.repeatKey);
  repeatPen.put(bandCodeOf(f.band));
  repeatPen.putWhole(q.mode);
  repeatPen.putWhole(q.callsign);
  repeatPen.put(periodText);
  repeatPen.done();
  TextPen regionPen(k.regionKey);
  regionPen.put(bandCodeOf(f.band));
  regionPen.putWhole(q.mode);
  regionPen.put(periodText);
  regionPen.putWhole(q.rxCode);
  regionPen.put(f.prefix.view());
  regionPen.done();
  return k;
}

namespace {

bool isContestDate(std::string_view d) {
  if (d.size() != 10 || d[0] != '2' || d[1] != '0' || d[4] != '-' || d[7] != '-') return false;
  const int year = twoDigits(d.data() + 2), month = twoDigits(d.data() + 5),
            day = twoDigits(d.data() + 8);
  return year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool isTimeOfDay(std::string_view t) {
  if (t.size() != 4) return false;
  const int hour = twoDigits(t.data()), minute = twoDigits(t.data() + 2);
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

}  // namespace

QsoNotes notesOf(const QsoFields& q, const QsoFacts& f) {
  QsoNotes n;
  n.date = !isContestDate(q.date.view());
  n.time = !isTimeOfDay(q.time.view());
  const char* m = q.mode.chars;
  n.mode = q.mode.size() != 2 || !((m[0] == 'C' && m[1] == 'W') || (m[0] == 'P' && m[1] == 'H'));
  n.band = f.band != kBand160 && f.band != kBand80;
  n.sentNumber = !q.txNumberDigit;
  return n;
}

Verdict verdictOf(const QsoFacts& f, const RuleChecks& checks, const BandMove& move,
                  const WorkFileMatch& match) {
  Verdict v;
  v.band = f.band;
  // The Remark of highest priority.
  if (checks.checkLogOnly) {
    v.remark = Remark::Chk;
    v.cause = checks.checkCause;
  } else if (checks.outOfPeriod) {
    v.remark = Remark::Tt;
    v.cause = checks.periodCause;
  } else if (move.tooManyChanges) {
    v.remark = Remark::Over15Changes;
    v.cause = Cause::Over15Changes;
  } else if (move.hopWithin5Min) {
    v.remark = Remark::Within5Min;
    v.cause = Cause::Within5Min;
  } else if (match.repeatWithin30Min) {
    v.remark = Remark::Within30Min;
    v.cause = Cause::Within30Min;
  } else {
    v.qsoPoints = 2;
    v.regionPoints = match.regionWorked ? 0 : 10;
    v.pointsSum = static_cast<std::uint8_t>(v.qsoPoints + v.regionPoints);
  }
  return v;
}

void countInTotals(const Verdict& v, RunTotals& t) {
  if (v.qsoPoints != 0) {
    const int b = v.band;
    if (v.regionPoints != 0) ++t.newRegionsPerBand[b - 1];
    ++t.qsosPerBand[b - 1];
    t.pointsPerBand[b - 1] += v.pointsSum;
    t.score += v.pointsSum;
  }
  ++t.rowsDone;
}

QsoJudging judgingOf(const QsoFields& q, const ShortText& countryPrefix,
                     const ShortText& category) {
  QsoJudging j;
  j.facts = factsOf(q, countryPrefix);
  j.checks = checkRules(q, j.facts, category);
  j.notes = notesOf(q, j.facts);
  if (j.facts.band == 0) return j;
  j.keys = workFileKeys(q, j.facts);
  // Its line of "$", should it count.
  writeWorkFileLine(j.workFileLine, j.keys.repeatKey.view(), q.rxCode, j.facts.prefix.view(),
                    q.dateTime);
  return j;
}

Verdict verdictInOrder(const QsoJudging& j, const BandMove& move, CountedQsos& counted) {
  const QsoFacts& f = j.facts;
  // The counted QSOs are asked only about a QSO that no rule before them
  // refuses: their answer would not change its verdict (a whole run of a
  // 100,000-QSO log asks half as often).
  WorkFileMatch match;
  if (f.band != 0 && !j.checks.checkLogOnly && !j.checks.outOfPeriod && !move.tooManyChanges &&
      !move.hopWithin5Min)
    match = matchOf(counted, j.keys.repeatKey, j.keys.regionKey, f.now);
  Verdict v = verdictOf(f, j.checks, move, match);
  v.notes = j.notes;
  if (v.qsoPoints != 0) {
    v.workFileLine = j.workFileLine;
    addCounted(counted, v.workFileLine);
  }
  return v;
}

Verdict judgeInOrder(const QsoJudging& j, RunTotals& totals, CountedQsos& counted) {
  const BandMove move = moveBand(j.facts, totals);
  const Verdict v = verdictInOrder(j, move, counted);
  countInTotals(v, totals);
  return v;
}

Verdict judgeQso(const QsoFields& q, const ShortText& countryPrefix, const ShortText& category,
                 RunTotals& totals, CountedQsos& counted) {
  return judgeInOrder(judgingOf(q, countryPrefix, category), totals, counted);
}

}  // namespace qv
