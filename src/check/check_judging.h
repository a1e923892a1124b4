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

// The score of `log` judged alone, each judged QSO's points set (with
// `checked`, over the QSOs the cross-check kept, a removed QSO with no
// checked points).
std::int32_t judgeCheckLog(CheckLog& log, const CheckJudging& j, bool checked);

// The station page of `log`: its QSOs judged again as alone, each with its
// verdict, and the score the cross-check left.
std::string stationPage(const CheckLog& log, const CheckJudging& j);

}  // namespace qv
