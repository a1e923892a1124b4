#include "scoring/judge.h"

#include <cstdlib>

#include "base/console.h"
#include "decode/band_table.h"
#include "reports/summary.h"
#include "scoring/minute_stamp.h"
#include "scoring/region_codes.h"
#include "scoring/run_totals.h"
#include "scoring/work_file.h"

namespace qv {

void startScoringPass() {
  resetWorkFile();
  resetSummaryRows();
}

void abandonScoringPass() {
  // Binding anew closes a file and writes out its buffer, whatever failed before.
  resetWorkFile();
  resetSummaryRows();
}

void endScoringPass() {
  closeWorkFile();
  closeSummaryRows();
  finishProgress();
}

void judgeQso(const ShortText& dateTime, const ShortText& frequency, const ShortText& callsign,
              const ShortText& txCode, const ShortText& txNumber, const ShortText& rxCode,
              const ShortText& rxNumber, const ShortText& countryPrefix, const ShortText& mode,
              const ShortText& category, std::uint8_t& qsoPoints, std::uint8_t& regionPoints,
              std::uint8_t& pointsSum, ShortText& remark) {
  RunTotals& t = runTotals();
  bool outOfPeriod = false, checkLogOnly = false, repeatWithin30Min = false;
  bool bandHopWithin5Min = false, tooManyBandChanges = false, regionWorked = false;
  qsoPoints = regionPoints = pointsSum = 0;

  // The country prefix takes exactly four columns: cut, or filled with blanks.
  ShortText prefix(subview(countryPrefix, 1, 4));
  while (prefix.size() < 4)
    prefix.push(' ');
  if (containsText(category, "CHECKLOG")) checkLogOnly = true;
  const int b = bandIndexOf(frequency);
  const std::int32_t now = minuteStampOf(dateTime);
  const ShortText hour(subview(dateTime, 12, 2));
  const ShortText period = periodOf(hour);

  // Phone counts only in the first period, CW only in the third.
  if (sameBytes(period.view(), "0")) outOfPeriod = true;
  if (sameBytes(mode.view(), "PH") && !sameBytes(period.view(), "1")) outOfPeriod = true;
  if (sameBytes(mode.view(), "CW") && !sameBytes(period.view(), "3")) outOfPeriod = true;

  if (rxCode.empty() || rxNumber.empty()) checkLogOnly = true;
  if (sameBytes(prefix.view(), "????")) checkLogOnly = true;
  if (containsText(prefix, "UR") && !isRegionCode(rxCode.view())) checkLogOnly = true;

  // The work file's columns 1-18 of this QSO; its line continues from them.
  ShortText repeatKey;
  if (b == 0) {
    // No band: nothing to compare it with, and no band to move onto.
    checkLogOnly = true;
  } else {
    TextPen repeatPen(repeatKey);
    repeatPen.put(bandCodeOf(b));
    repeatPen.putWhole(mode);
    repeatPen.putWhole(callsign);
    repeatPen.put(period.view());
    repeatPen.done();
    ShortText regionKey;
    TextPen regionPen(regionKey);
    regionPen.put(bandCodeOf(b));
    regionPen.putWhole(mode);
    regionPen.put(period.view());
    regionPen.putWhole(rxCode);
    regionPen.put(prefix.view());
    regionPen.done();
    const WorkFileMatch match = scanWorkFile(repeatKey, regionKey, now);
    repeatWithin30Min = match.repeatWithin30Min;
    regionWorked = match.regionWorked;

    if (b != t.lastBand) t.bandEntryStamp[b - 1] = now;
    for (int i = 1; i <= kBands; ++i) {
      if (i != b && std::abs(now - t.bandEntryStamp[i - 1]) < 5) bandHopWithin5Min = true;
    }
    if (sameBytes(hour.view(), t.lastHour.view())) {
      if (b != t.lastBand) ++t.bandChangesInHour;
    } else {
      // The first QSO of a new hour starts the count again, band change or not.
      t.bandChangesInHour = 0;
    }
    t.lastBand = b;
    t.lastHour.length = 0;
    t.lastHour.append(hour.view());
  }

  if (t.bandChangesInHour > 15) tooManyBandChanges = true;

  if (!outOfPeriod && !tooManyBandChanges && !bandHopWithin5Min && !repeatWithin30Min &&
      !checkLogOnly) {
    qsoPoints = 2;
    regionPoints = regionWorked ? 0 : 10;
    pointsSum = static_cast<std::uint8_t>(qsoPoints + regionPoints);
    if (!regionWorked) ++t.newRegionsPerBand[b - 1];
    ++t.qsosPerBand[b - 1];
    t.pointsPerBand[b - 1] += pointsSum;
    t.score += pointsSum;
    ShortText line;
    TextPen linePen(line);
    linePen.put(repeatKey.view());
    linePen.putWhole(rxCode);
    linePen.put(prefix.view());
    linePen.putWhole(dateTime);
    linePen.done();
    appendWorkFileLine(line);
  }

  std::string_view remarkText;
  if (repeatWithin30Min) remarkText = "<30MIN";
  if (bandHopWithin5Min) remarkText = "<5MIN";
  if (tooManyBandChanges) remarkText = ">15SKIP";
  if (outOfPeriod) remarkText = "TT";
  if (checkLogOnly) remarkText = "CHK";
  remark.assign(remarkText);

  appendSummaryRow(b, dateTime, callsign, txCode, txNumber, rxCode, rxNumber, qsoPoints,
                   regionPoints, pointsSum, remark);

  ++t.rowsDone;
  showProgress(t.rowsDone, " QSO's done.");
}

}  // namespace qv
