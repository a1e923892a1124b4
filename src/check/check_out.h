// What the committee's check writes into OUT, made from the cross-checked
// logs: the two CSV files, each station's report and the committee's report.
#pragma once

#include <string>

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

// The report of a station: its log, scores and verdicts, the QSOs that are
// not OK, and the QSOs of others with it that were removed.
std::string stationReport(const Contest& c, const CheckLog& log);

// report.txt: the files read, the results, the totals and the logs to look at.
std::string committeeReport(const Contest& c, int window);

}  // namespace qv
