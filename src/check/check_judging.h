// The committee's check judges each log as a station run of its station
// would judge that log alone: once over all its QSOs, and once more over the
// QSOs the cross-check kept.
#pragma once

#include <cstdint>
#include <string>

#include "check/check_log.h"
#include "country/country.h"
#include "decode/dispatch.h"
#include "forms/qso_record.h"

namespace qv {

// How every log is judged: by the forms' mask, without round settings.
struct CheckJudging {
  CountryTable country;
  LineRules rules;
  MaskColumns mask;
};

// Makes `j` the judging of the check's logs (its country table is read apart).
void setCheckJudging(CheckJudging& j);

// `log` judged alone over all its QSOs, as a station run would judge it:
// its `scored` score and each QSO's points set.
void judgeScored(CheckLog& log, const CheckJudging& j);

// `log` judged alone over the QSOs the cross-check kept: its `checked` score
// and each QSO's checked points set (a removed QSO has none). Gives its
// station page of that judging, every QSO of the log in it, the removed ones
// marked, beside the claimed and the scored score (judgeScored first).
std::string judgeCheckedWithPage(CheckLog& log, const CheckJudging& j);

}  // namespace qv
