// The QSO judge: applies the contest rules to one QSO of the scoring pass,
// scores it, keeps a counted QSO among the counted ones and counts it in the
// run totals, and gives the line of the work file "$" that the pass appends.
// It touches no file: the counted QSOs and the totals are values the caller
// holds, one pair for each log judged. It goes in small steps over typed values: what the QSO is
// (band, minute stamp, period, country), the rule checks, the move between bands, the match in the
// work file, and the verdict.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/room.h"
#include "base/short_text.h"
#include "decode/fields.h"
#include "scoring/counted_qsos.h"
#include "scoring/run_totals.h"

namespace qv {

// Why a QSO does not count; None for a counted one.
enum class Remark : std::uint8_t { None, Chk, Tt, Over15Changes, Within5Min, Within30Min };

// The Remark as the summary row shows it.
inline constexpr MoveText kRemarkTexts[] = {"", "CHK", "TT", ">15SKIP", "<5MIN", "<30MIN"};
inline const MoveText& remarkText(Remark r) {
  return kRemarkTexts[static_cast<int>(r)];
}

// Why a QSO does not count, more finely than its Remark, for the contester to
// be told: of the rules that refuse it, the first in this order; None for a
// counted QSO.
enum class Cause : std::uint8_t {
  None,
  CheckLog,        // CHK: the category holds CHECKLOG
  NoBand,          // CHK: a frequency of no band
  NoExchange,      // CHK: no received number or code
  NoCountry,       // CHK: the callsign's country not found
  NotRegion,       // CHK: a received code that is no region of its country
  OutsidePeriods,  // TT: an hour of no period
  PhoneOutside1,   // TT: phone outside the first period
  CwOutside3,      // TT: CW outside the third period
  Over15Changes,   // >15SKIP
  Within5Min,      // <5MIN
  Within30Min,     // <30MIN
};
inline constexpr int kCauses = 12;

// Each cause in words, and the Remark it comes under.
inline constexpr std::string_view kCauseWords[kCauses] = {
    "",
    "a check log (category CHECKLOG)",
    "a frequency of no band",
    "no received number or code",
    "callsign not found in CTY.DAT",
    "received code not a region",
    "outside the contest's periods",
    "phone outside period 1",
    "CW outside period 3",
    "more than 15 band changes in the hour",
    "within 5 minutes of a band change",
    "a repeat within 30 minutes",
};
inline constexpr Remark kRemarkOfCause[kCauses] = {
    Remark::None, Remark::Chk,           Remark::Chk,        Remark::Chk,
    Remark::Chk,  Remark::Chk,           Remark::Tt,         Remark::Tt,
    Remark::Tt,   Remark::Over15Changes, Remark::Within5Min, Remark::Within30Min,
};

// What in a QSO is not what the contest expects, for the contester to be told:
// a date that is no "20yy-mm-dd", a time that is no "hhmm" of a day, a mode
// other than CW and PH, a band other than 160 m and 80 m (none included), a
// sent number without a digit.
struct QsoNotes {
  bool date = false;
  bool time = false;
  bool mode = false;
  bool band = false;
  bool sentNumber = false;  // no digit in the sent number's columns
};

// What the judge decided about one QSO.
struct Verdict {
  int band = 0;  // BandIndex 1..6; 0 for a QSO of no band
  std::uint8_t qsoPoints = 0;
  std::uint8_t regionPoints = 0;
  std::uint8_t pointsSum = 0;
  Remark remark = Remark::None;
  Cause cause = Cause::None;
  QsoNotes notes;
  ShortText workFileLine;  // a counted QSO's line of "$"; empty for any other
};

// A QSO as the rules read it, each value decoded once.
struct QsoFacts {
  int band = 0;           // BandIndex 1..6; 0 for none
  std::int32_t now = 0;   // its minute stamp
  char period = '0';      // the contest period of its hour
  std::string_view hour;  // the two characters of its hour, in the QSO's dateTime
  ShortText prefix;       // the country prefix in exactly four columns
};
QsoFacts factsOf(const QsoFields& q, const ShortText& countryPrefix);

// The rules that need neither the work file nor the other QSOs.
struct RuleChecks {
  bool outOfPeriod = false;   // outside the periods, or phone or CW in another's
  bool checkLogOnly = false;  // a check log, no exchange, no country or region, no band
  // The first cause of each, when it holds.
  Cause periodCause = Cause::None, checkCause = Cause::None;
};
RuleChecks checkRules(const QsoFields& q, const QsoFacts& f, const ShortText& category);

// The band bookkeeping of the run, moved on by one QSO of a band.
struct BandMove {
  bool hopWithin5Min = false;   // less than 5 minutes from a move onto another band
  bool tooManyChanges = false;  // from the 16th band change of the clock hour on
};
BandMove moveBand(const QsoFacts& f, RunTotals& t);

// The work-file columns 1-18 of the QSO (band, mode, callsign, period), and
// 1-5 with 18-24 (band, mode, period, received code, country).
struct WorkFileKeys {
  ShortText repeatKey;
  ShortText regionKey;
};
WorkFileKeys workFileKeys(const QsoFields& q, const QsoFacts& f);

// What in the QSO is not what the contest expects.
QsoNotes notesOf(const QsoFields& q, const QsoFacts& f);

// The points and Remark from the steps before.
Verdict verdictOf(const QsoFacts& f, const RuleChecks& checks, const BandMove& move,
                  const WorkFileMatch& match);

// What of a QSO's judging needs no other QSO, so that many QSOs can be
// taken this far at once: what it is, the rules that need nothing else, its
// notes and, for a QSO of a band, its keys among the counted QSOs and its
// line of "$" should it count. The hour of its facts is a view into `q`.
struct QsoJudging {
  QsoFacts facts;
  RuleChecks checks;
  QsoNotes notes;
  WorkFileKeys keys;
  ShortText workFileLine;
};
QsoJudging judgingOf(const QsoFields& q, const ShortText& countryPrefix, const ShortText& category);

// The rest of the judging of a QSO taken as far as `j`: in the order of the
// QSOs, against the counted QSOs and the band bookkeeping so far. It is
// moveBand(), then verdictInOrder(), then countInTotals().
Verdict judgeInOrder(const QsoJudging& j, RunTotals& totals, CountedQsos& counted);

// The verdict of a QSO taken as far as `j` and moved between bands as
// `move` says, against the counted QSOs so far, among which it goes when it
// counts. Only the QSOs of its own band can match it, so that the QSOs of
// each band may be judged apart, each band's in their order, against counted
// QSOs of that band alone.
Verdict verdictInOrder(const QsoJudging& j, const BandMove& move, CountedQsos& counted);

// A judged QSO in the totals: its points when it counts, and a row done.
void countInTotals(const Verdict& v, RunTotals& t);

// A QSO counts unless it lies outside the contest periods or is made in the
// wrong mode for its period ("TT"), belongs to a check log (`category` holds
// "CHECKLOG") or lacks a valid exchange or country ("CHK"), comes after more
// than 15 band changes within its clock hour (">15SKIP"), lies less than 5
// minutes from a move onto another band ("<5MIN"), or repeats a counted QSO
// with the same station, band, mode and period less than 30 minutes away
// ("<30MIN"). A counted QSO earns 2 points, and 10 more when its region
// (received code and country) is new on its band, mode and period; it goes
// among the counted QSOs and into the totals, and the verdict holds its line
// of the work file. The Remark names the reason of highest
// priority: CHK, TT, >15SKIP, <5MIN, <30MIN. A QSO of no band is "CHK" and
// leaves the band bookkeeping alone. Every judged QSO counts in rowsDone.
// It is judgeInOrder() of judgingOf().
Verdict judgeQso(const QsoFields& q, const ShortText& countryPrefix, const ShortText& category,
                 RunTotals& totals, CountedQsos& counted);

}  // namespace qv
