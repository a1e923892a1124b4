// The QSO judge: applies the contest rules to one QSO of the scoring pass,
// scores it, keeps a counted QSO in the work file, writes its summary row and
// shows the count of QSOs judged.
#pragma once

#include <cstdint>

#include "base/short_text.h"

namespace qv {

// A QSO counts unless it lies outside the contest periods or is made in the
// wrong mode for its period ("TT"), belongs to a check log or lacks a valid
// exchange or country ("CHK"), comes after more than 15 band changes within
// its clock hour (">15SKIP"), lies less than 5 minutes from a move onto
// another band ("<5MIN"), or repeats a counted QSO with the same station,
// band, mode and period less than 30 minutes away ("<30MIN"). A counted QSO
// earns 2 points, and 10 more when its region (received code and country) is
// new on its band, mode and period. The Remark names the reason of highest
// priority: CHK, TT, >15SKIP, <5MIN, <30MIN. A QSO of no band is "CHK" and
// leaves the band bookkeeping alone.
void judgeQso(const ShortText& dateTime, const ShortText& frequency, const ShortText& callsign,
              const ShortText& txCode, const ShortText& txNumber, const ShortText& rxCode,
              const ShortText& rxNumber, const ShortText& countryPrefix, const ShortText& mode,
              const ShortText& category, std::uint8_t& qsoPoints, std::uint8_t& regionPoints,
              std::uint8_t& pointsSum, ShortText& remark);

// Before the scoring pass of a run: no work file or summary row file is open.
void startScoringPass();
// After it: the files the judge kept open are closed, the progress line shows.
void endScoringPass();
// A run that stops: the files the judge kept open are closed, with what their
// buffers hold written out.
void abandonScoringPass();

}  // namespace qv
