#include "decode/dispatch.h"

#include "country/country.h"
#include "decode/band_table.h"
#include "decode/fields.h"
#include "reports/cabrillo.h"
#include "scoring/judge.h"
#include "settings/settings.h"

namespace qv {

namespace {

bool isQsoLine(const ShortText& line) {
  return bandOfCode(subview(line, 1, 3)) != 0;
}

}  // namespace

void applyRoundOverrides(QsoFields& q, const Settings& s) {
  // Some loggers mark the rounds of the contest in the band code; a round
  // code found there puts the QSO on its band. The last match wins.
  if (containsText(q.bandCode, s.round160_1)) q.frequency.assign(" 1800");
  if (containsText(q.bandCode, s.round160_2)) q.frequency.assign(" 1800");
  if (containsText(q.bandCode, s.round80_1)) q.frequency.assign(" 3500");
  if (containsText(q.bandCode, s.round80_2)) q.frequency.assign(" 3500");
}

void dispatchLine(const ShortText& line, PassMode mode, LineFile& cabrilloFile) {
  if (!isQsoLine(line)) return;
  const Settings& s = settings();
  QsoFields q = decodeQso(line, s.mask);
  applyRoundOverrides(q, s);
  if (mode == PassMode::Cabrillo) {
    writeQsoLine(cabrilloFile, q.frequency, q.date, q.time, s.myCall, q.txCode, q.txNumber,
                 q.callsign, q.rxCode, q.rxNumber, q.mode);
    return;
  }
  ShortText dateTime;
  dateTime.assign(q.date.view());
  dateTime.push(' ');
  dateTime.append(q.time.view());
  std::uint8_t qsoPoints = 0, regionPoints = 0, pointsSum = 0;
  ShortText remark;
  judgeQso(dateTime, q.frequency, q.callsign, q.txCode, q.txNumber, q.rxCode, q.rxNumber,
           lookupCountry(q.callsign), q.mode, s.category, qsoPoints, regionPoints, pointsSum,
           remark);
}

}  // namespace qv
