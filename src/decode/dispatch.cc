#include "decode/dispatch.h"

namespace qv {

LineRules lineRulesOf(const Settings& s, const ShortText& mask) {
  LineRules rules;
  rules.plan = columnsOf(mask);
  rules.round160_1 = s.round160_1;
  rules.round160_2 = s.round160_2;
  rules.round80_1 = s.round80_1;
  rules.round80_2 = s.round80_2;
  return rules;
}

void applyRoundOverrides(QsoFields& q, const LineRules& rules) {
  // Some loggers mark the rounds of the contest in the band code; a round
  // code found there puts the QSO on its band. The last match wins.
  int band = 0;
  if (containsText(q.bandCode, rules.round160_1)) band = kBand160;
  if (containsText(q.bandCode, rules.round160_2)) band = kBand160;
  if (containsText(q.bandCode, rules.round80_1)) band = kBand80;
  if (containsText(q.bandCode, rules.round80_2)) band = kBand80;
  if (band == 0) return;
  q.band = band;
  q.frequency.assign(kBandTable[band - 1].frequency);
}

void joinDateTime(QsoFields& q) {
  TextPen pen(q.dateTime);
  pen.put(q.date.view());
  pen.put(" ");
  pen.put(q.time.view());
  pen.done();
}

}  // namespace qv
