#include "decode/dispatch.h"

namespace qv {

LineRules lineRulesOf(const Settings& s) {
  LineRules rules;
  rules.plan = planOf(s.mask);
  rules.round160_1 = s.round160_1;
  rules.round160_2 = s.round160_2;
  rules.round80_1 = s.round80_1;
  rules.round80_2 = s.round80_2;
  return rules;
}

void applyRoundOverrides(QsoFields& q, const LineRules& rules) {
  // Some loggers mark the rounds of the contest in the band code; a round
  // code found there puts the QSO on its band. The last match wins.
  const std::string_view f160 = kBandTable[kBand160 - 1].frequency;
  const std::string_view f80 = kBandTable[kBand80 - 1].frequency;
  if (containsText(q.bandCode, rules.round160_1)) q.frequency.assign(f160);
  if (containsText(q.bandCode, rules.round160_2)) q.frequency.assign(f160);
  if (containsText(q.bandCode, rules.round80_1)) q.frequency.assign(f80);
  if (containsText(q.bandCode, rules.round80_2)) q.frequency.assign(f80);
}

void joinDateTime(QsoFields& q) {
  TextPen pen(q.dateTime);
  pen.put(q.date.view());
  pen.put(" ");
  pen.put(q.time.view());
  pen.done();
}

}  // namespace qv
