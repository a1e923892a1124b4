// Picks the QSO lines out of the combined log and hands each QSO, cut and
// in its normal form, to the handler the pass gives. Every other line is
// passed over.
#pragma once

#include "base/short_text.h"
#include "contest/bands.h"
#include "decode/fields.h"
#include "settings/settings.h"

namespace qv {

// How the lines of a run are cut: the plan of its mask and its round codes.
struct LineRules {
  MaskColumns plan;
  ShortText round160_1, round160_2, round80_1, round80_2;
};
LineRules lineRulesOf(const Settings& s, const ShortText& mask);

// Moves the QSO onto 160 m or 80 m when a round code occurs in its band
// code; only the band and its frequency change.
void applyRoundOverrides(QsoFields& q, const LineRules& rules);

// `date`, a blank and `time`, as the judge reads them.
void joinDateTime(QsoFields& q);

// The QSO of the QSO line `line`, cut and in its normal form.
inline QsoFields qsoOfLine(const ShortText& line, const LineRules& rules) {
  QsoFields q = decodeQso(line, rules.plan);
  applyRoundOverrides(q, rules);
  joinDateTime(q);
  return q;
}

// Hands the QSO of `line` to `handle` when it is a QSO line.
template <typename Handler>
void dispatchLine(const ShortText& line, const LineRules& rules, Handler&& handle) {
  if (!isQsoLine(line)) return;
  const QsoFields q = qsoOfLine(line, rules);
  handle(q);
}

}  // namespace qv
