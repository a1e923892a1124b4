// The QSO judge: applies the contest rules to one QSO of the scoring pass,
// scores it, keeps a counted QSO in the work file and counts it in the run
// totals.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/room.h"
#include "base/short_text.h"
#include "decode/fields.h"
#include "scoring/run_totals.h"
#include "scoring/work_file.h"

namespace qv {

// Why a QSO does not count; None for a counted one.
enum class Remark : std::uint8_t { None, Chk, Tt, Over15Changes, Within5Min, Within30Min };

// The Remark as the summary row shows it.
inline constexpr MoveText kRemarkTexts[] = {"", "CHK", "TT", ">15SKIP", "<5MIN", "<30MIN"};
inline const MoveText& remarkText(Remark r) {
  return kRemarkTexts[static_cast<int>(r)];
}

// What the judge decided about one QSO.
struct Verdict {
  int band = 0;  // BandIndex 1..6; 0 for a QSO of no band
  std::uint8_t qsoPoints = 0;
  std::uint8_t regionPoints = 0;
  std::uint8_t pointsSum = 0;
  Remark remark = Remark::None;
};

// A QSO counts unless it lies outside the contest periods or is made in the
// wrong mode for its period ("TT"), belongs to a check log (`category` holds
// "CHECKLOG") or lacks a valid exchange or country ("CHK"), comes after more
// than 15 band changes within its clock hour (">15SKIP"), lies less than 5
// minutes from a move onto another band ("<5MIN"), or repeats a counted QSO
// with the same station, band, mode and period less than 30 minutes away
// ("<30MIN"). A counted QSO earns 2 points, and 10 more when its region
// (received code and country) is new on its band, mode and period; it goes
// into the work file and the totals. The Remark names the reason of highest
// priority: CHK, TT, >15SKIP, <5MIN, <30MIN. A QSO of no band is "CHK" and
// leaves the band bookkeeping alone. Every judged QSO counts in rowsDone.
Verdict judgeQso(const QsoFields& q, const ShortText& countryPrefix, const ShortText& category,
                 RunTotals& totals, WorkFile& workFile);

}  // namespace qv
