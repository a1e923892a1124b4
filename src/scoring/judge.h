// The QSO judge: applies the contest rules to one QSO of the scoring pass,
// scores it, keeps a counted QSO in the work file and writes its summary row.
#pragma once

#include <cstdint>

#include "base/short_text.h"

namespace qv {

void judgeQso(const ShortText& dateTime, const ShortText& frequency, const ShortText& callsign,
              const ShortText& txCode, const ShortText& txNumber, const ShortText& rxCode,
              const ShortText& rxNumber, const ShortText& countryPrefix, const ShortText& mode,
              const ShortText& category, std::uint8_t& qsoPoints, std::uint8_t& regionPoints,
              std::uint8_t& pointsSum, ShortText& remark);

}  // namespace qv
