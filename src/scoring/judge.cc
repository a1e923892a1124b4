#include "scoring/judge.h"

#include <cstdlib>

#include "contest/bands.h"
#include "contest/calendar.h"
#include "contest/regions.h"
#include "scoring/minute_stamp.h"

namespace qv {

Verdict judgeQso(const QsoFields& q, const ShortText& countryPrefix, const ShortText& category,
                 RunTotals& t, WorkFile& workFile) {
  bool outOfPeriod = false, checkLogOnly = false, repeatWithin30Min = false;
  bool bandHopWithin5Min = false, tooManyBandChanges = false, regionWorked = false;
  Verdict v;

  // The country prefix takes exactly four columns: cut, or filled with blanks.
  ShortText prefix(subview(countryPrefix, 1, 4));
  while (prefix.size() < 4)
    prefix.push(' ');
  if (containsText(category, "CHECKLOG")) checkLogOnly = true;
  const int b = bandIndexOf(q.frequency);
  v.band = b;
  const std::int32_t now = minuteStampOf(q.dateTime);
  const std::string_view hour = subview(q.dateTime, 12, 2);
  const char period = periodOf(hour);
  const std::string_view periodText(&period, 1);

  // Phone counts only in the first period, CW only in the third.
  if (period == kNoPeriod) outOfPeriod = true;
  if (sameBytes(q.mode.view(), "PH") && period != kPhonePeriod) outOfPeriod = true;
  if (sameBytes(q.mode.view(), "CW") && period != kCwPeriod) outOfPeriod = true;

  if (q.rxCode.empty() || q.rxNumber.empty()) checkLogOnly = true;
  if (sameBytes(prefix.view(), "????")) checkLogOnly = true;
  if (containsText(prefix, kRegionCountry) && !isRegionCode(q.rxCode.view())) checkLogOnly = true;

  // The work file's columns 1-18 of this QSO; its line continues from them.
  ShortText repeatKey;
  if (b == 0) {
    // No band: nothing to compare it with, and no band to move onto.
    checkLogOnly = true;
  } else {
    TextPen repeatPen(repeatKey);
    repeatPen.put(bandCodeOf(b));
    repeatPen.putWhole(q.mode);
    repeatPen.putWhole(q.callsign);
    repeatPen.put(periodText);
    repeatPen.done();
    ShortText regionKey;
    TextPen regionPen(regionKey);
    regionPen.put(bandCodeOf(b));
    regionPen.putWhole(q.mode);
    regionPen.put(periodText);
    regionPen.putWhole(q.rxCode);
    regionPen.put(prefix.view());
    regionPen.done();
    const WorkFileMatch match = scanWorkFile(workFile, repeatKey, regionKey, now);
    repeatWithin30Min = match.repeatWithin30Min;
    regionWorked = match.regionWorked;

    if (b != t.lastBand) t.bandEntryStamp[b - 1] = now;
    for (int i = 1; i <= kBands; ++i) {
      if (i != b && std::abs(now - t.bandEntryStamp[i - 1]) < 5) bandHopWithin5Min = true;
    }
    if (sameBytes(hour, t.lastHour.view())) {
      if (b != t.lastBand) ++t.bandChangesInHour;
    } else {
      // The first QSO of a new hour starts the count again, band change or not.
      t.bandChangesInHour = 0;
    }
    t.lastBand = b;
    t.lastHour.assign(hour);
  }

  if (t.bandChangesInHour > 15) tooManyBandChanges = true;

  if (!outOfPeriod && !tooManyBandChanges && !bandHopWithin5Min && !repeatWithin30Min &&
      !checkLogOnly) {
    v.qsoPoints = 2;
    v.regionPoints = regionWorked ? 0 : 10;
    v.pointsSum = static_cast<std::uint8_t>(v.qsoPoints + v.regionPoints);
    if (!regionWorked) ++t.newRegionsPerBand[b - 1];
    ++t.qsosPerBand[b - 1];
    t.pointsPerBand[b - 1] += v.pointsSum;
    t.score += v.pointsSum;
    ShortText line;
    TextPen linePen(line);
    linePen.put(repeatKey.view());
    linePen.putWhole(q.rxCode);
    linePen.put(prefix.view());
    linePen.putWhole(q.dateTime);
    linePen.done();
    appendWorkFileLine(workFile, line);
  }

  if (repeatWithin30Min) v.remark = Remark::Within30Min;
  if (bandHopWithin5Min) v.remark = Remark::Within5Min;
  if (tooManyBandChanges) v.remark = Remark::Over15Changes;
  if (outOfPeriod) v.remark = Remark::Tt;
  if (checkLogOnly) v.remark = Remark::Chk;

  ++t.rowsDone;
  return v;
}

}  // namespace qv
