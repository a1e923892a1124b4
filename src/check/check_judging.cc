#include "check/check_judging.h"

#include "base/interrupt.h"
#include "contest/field_model.h"
#include "reports/page.h"
#include "scoring/judge.h"
#include "scoring/run_totals.h"
#include "settings/settings.h"

namespace qv {

namespace {

// Judges the QSOs of `log` as a station run of the station would judge the
// log alone (with `checked`, without the QSOs the cross-check removed) into
// `totals`, handing each judged one to `handle` with its index, fields,
// country record and prefix, and verdict; with `checked`, a removed QSO is
// handed on too, unjudged, with a verdict of its band alone.
template <typename Handle>
void judgeEach(const CheckLog& log, const CheckJudging& j, bool checked, RunTotals& totals,
               Handle&& handle) {
  CountedQsos counted;
  const ShortText category(log.category);
  for (std::size_t i = 0; i < log.qsos.size(); ++i) {
    // A log of many QSOs gives way to a stop signal, which its caller acts on.
    if (i % 1024 == 0 && interruptPending()) return;
    const CheckQso& c = log.qsos[i];
    const bool removed = checked && kRemoved[static_cast<int>(c.verdict)];
    bool cut = false;
    dispatchLine(lineInMask(recordOf(log, c), j.mask, cut), j.rules, [&](const QsoFields& q) {
      const std::uint32_t record = countryRecordOf(j.country, q.callsign);
      const ShortText& prefix = countryPrefixOf(j.country, record);
      if (!removed)
        return handle(i, q, record, prefix, judgeQso(q, prefix, category, totals, counted));
      Verdict v;
      v.band = factsOf(q, prefix).band;
      handle(i, q, record, prefix, v);
    });
  }
}

}  // namespace

void setCheckJudging(CheckJudging& j) {
  j.rules = lineRulesOf(Settings{}, ShortText(kFormsMask));
  j.mask = columnsOf(ShortText(kFormsMask));
}

void judgeScored(CheckLog& log, const CheckJudging& j) {
  RunTotals totals;
  judgeEach(log, j, false, totals,
            [&](std::size_t i, const QsoFields&, std::uint32_t, const ShortText&,
                const Verdict& v) { log.qsos[i].points = v.pointsSum; });
  log.scored = totals.score;
}

std::string judgeCheckedWithPage(CheckLog& log, const CheckJudging& j) {
  const CountryTable& country = j.country;
  PageNight night;
  night.station = log.station;
  night.category = log.category;
  night.contest = log.contest;
  night.checked = true;
  night.claimed = log.claimed;
  night.scoredScore = log.scored;
  if (country.loaded)
    night.home = countryPlaceOf(country, countryRecordOf(country, ShortText(log.station)));
  std::uint32_t judged = 0;
  judgeEach(log, j, true, night.totals,
            [&](std::size_t i, const QsoFields& q, std::uint32_t record, const ShortText& prefix,
                const Verdict& v) {
              CheckQso& c = log.qsos[i];
              const int verdict = static_cast<int>(c.verdict);
              c.checkedPoints = v.pointsSum;
              ++judged;
              addJudgedQso(night, q, v,
                           {prefix.view(), countryPlaceOf(country, record), record,
                            countryNameOf(country, record)},
                           kVerdictNames[verdict], kRemoved[verdict]);
            });
  // Every QSO of the log judged, the removed ones among them.
  night.totals.rowsDone = judged;
  log.checked = night.totals.score;
  night.checkedScore = log.checked;
  return pageOf(night);
}

}  // namespace qv
