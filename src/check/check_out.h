// What the committee's check writes into OUT, made from the cross-checked
// logs: the two CSV files, each station's report and the committee's report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/cross_check.h"

namespace qv {

// results.csv: a line a log of a station, by station.
std::string resultsCsv(const Contest& c);

// The first line of qsos.csv.
inline constexpr std::string_view kQsosCsvHead =
    "call,qso,band,mode,date,time,worked,verdict,partner,partner_qso,minutes,detail,"
    "points,checked_points\r\n";

// Appends the lines of qsos.csv of `log`'s QSOs to `out`.
void appendQsosCsv(const Contest& c, const CheckLog& log, std::string& out);

// The report of a station: its log, scores and verdicts; its removed QSOs,
// each with its reason, its partner's QSO or its near miss, and what it cost;
// the QSOs of others with it that were removed; its clock offset; its kept
// QSOs that no other log confirms.
std::string stationReport(const Contest& c, const CheckLog& log, int window);

// The ranking's order: by category, each by checked score (equal scores by
// station).
std::vector<std::uint32_t> rankingOf(const Contest& c);
// A check log: its category holds CHECKLOG.
bool isCheckLog(const CheckLog& log);
// True when `q` of `log` worked `log`'s own station.
bool ownCall(const Contest& c, const CheckLog& log, const CheckQso& q);

// A log's clock offset: the median, over its OK QSOs and its NIL QSOs whose
// near miss is at most 60 minutes away, of its minute minus the partner's
// (positive when its clock runs fast), and how many QSOs stand behind it.
struct ClockOffset {
  bool known = false;
  double minutes = 0;
  std::uint32_t qsos = 0;
};
ClockOffset clockOffsetOf(const Contest& c, const CheckLog& log);

// The offsets that are not 0, largest size first (then by station).
struct StationOffset {
  std::uint32_t log;
  ClockOffset offset;
};
std::vector<StationOffset> clockOffsetsOf(const Contest& c);

// The worked calls of NO-LOG QSOs found in at least 3 logs, most QSOs first,
// then most logs, then by call.
struct CallWithoutLog {
  std::string call;
  std::uint32_t qsos = 0, logs = 0, lastLog = 0;
};
std::vector<CallWithoutLog> callsWithoutLogOf(const Contest& c);

// The busted calls: the call logged, the right call, how often; most first,
// then by the call logged.
struct BustedCall {
  std::string logged, right;
  std::uint32_t times = 0;
};
std::vector<BustedCall> bustedCallsOf(const Contest& c);

// report.txt: the files read, the results, the totals and the logs to look at.
std::string committeeReport(const Contest& c, int window);

}  // namespace qv
