// Report texts worked out by hand from the report layouts, shared by the
// end-to-end tests. Lines are given with "\n"; the files hold CR LF.
#pragma once

#include <cstdio>
#include <string>

namespace qvtest {

inline const std::string kSummaryHeader =
    "+----+----+------------+-----+-----+-----------+-------+\n"
    "|Band|Time|  Callsign  | TX  | RX  |  Points   |Remarks|\n"
    "|    |QSO |            |contr|contr|QSO Reg Sum|       |\n"
    "+----+----+------------+-----+-----+-----------+-------+\n";

inline const std::string kSummaryLegend =
    "--------------------------------------------------------\n"
    "<10MIN - \n"
    "D - dupe QSO\n"
    "CHK - QSO for checklog\n"
    "TT - QSO was spend after termination contest 01:59\n"
    "--------------------------------------------------------\n";

// One row of the summary's band table: counted QSOs, points, new regions.
struct BandRow {
  int qsos = 0, points = 0, regions = 0;
};
struct Tail {
  BandRow band160, band80, total;
  int score = 0;
};

// The summary's tail: the band table of 160 m and 80 m, the totals of all
// bands, the score and the legend.
inline std::string summaryTail(const Tail& t) {
  char rows[256];
  std::snprintf(rows, sizeof rows,
                "\nBAND   QSO   PTS   QTH\n----------------------\n"
                " 160  %4d  %4d  %4d\n"
                "  80  %4d  %4d  %4d\n"
                "----------------------\n"
                "Total %4d  %4d  %4d\n\nTotal score: %d\n\n",
                t.band160.qsos, t.band160.points, t.band160.regions, t.band80.qsos, t.band80.points,
                t.band80.regions, t.total.qsos, t.total.points, t.total.regions, t.score);
  return rows + kSummaryLegend;
}

inline const std::string kEmptySummary = kSummaryHeader +
                                         "\n"
                                         "BAND   QSO   PTS   QTH\n"
                                         "----------------------\n"
                                         " 160     0     0     0\n"
                                         "  80     0     0     0\n"
                                         "----------------------\n"
                                         "Total    0     0     0\n"
                                         "\n"
                                         "Total score: 0\n"
                                         "\n" +
                                         kSummaryLegend;

// The closing console line of a complete run of the callsign QY2BB, with the
// station page when `page`.
inline std::string closingLine(int score, int counted, int judged, bool page = false) {
  return "Claimed score " + std::to_string(score) + " from " + std::to_string(counted) + " of " +
         std::to_string(judged) +
         (page ? " QSO's: QY2BB.sum, QY2BB.cbr and QY2BB.html written.\n"
               : " QSO's: QY2BB.sum and QY2BB.cbr written.\n");
}

inline const std::string kBanner =
    "QUORVANT 1.00 - 160/80 m contest Cabrillo converter (c) 2026 QUORVANT authors\n\n";

// A night of three QSOs in the usual mask, each line with its CR LF (two
// counted on 160 m, one new region between them, and one on 80 m marked TT),
// and its summary.
inline const std::string kThreeQsoLines[3] = {
    "160SSB 19-Dec-26 18:00   1 QQ1QQ        KV   5 ZP\r\n",
    "160SSB 19-Dec-26 18:00   2 QQ3QQ        KV   7 ZP\r\n",
    " 80CW  19-Dec-26 19:00   3 QQ2QQ        KV  12 LV\r\n"};
// The console's line of why the third of them did not count.
inline const std::string kThreeQsoCause =
    "Not counted (TT): CW outside period 3 in 1 QSO's, the first in line 3 of A.LOG.\n";

// Why the example's QSOs did not count, as the console tells it: ER1AB
// (line 17) without a received code, QQ9ZZ (16) of no country, UR4QQ (14)
// with XX, UR3AA (12) in phone at 19:10, OK1XYZ (10) in CW at 17:40, EW1AA
// (9) two minutes after the move onto 80 m, UR5ZZ (7) again at 17:15.
inline std::string exampleCauses(const std::string& log = "QY2BB.LOG") {
  const auto line = [&](const char* cause, int n) {
    return "Not counted " + std::string(cause) + " in 1 QSO's, the first in line " +
           std::to_string(n) + " of " + log + ".\n";
  };
  return line("(CHK): no received number or code", 17) +
         line("(CHK): callsign not found in CTY.DAT", 16) +
         line("(CHK): received code not a region", 14) + line("(TT): phone outside period 1", 12) +
         line("(TT): CW outside period 3", 10) +
         line("(<5MIN): within 5 minutes of a band change", 9) +
         line("(<30MIN): a repeat within 30 minutes", 7);
}

inline const std::string kThreeQsoSummary =
    kSummaryHeader +
    "  160 1800 QQ1QQ        KV001 ZP005   2  10  12  \n"
    "  160 1800 QQ3QQ        KV002 ZP007   2   0   2  \n"
    "   80 1900 QQ2QQ        KV003 LV012   0   0   0  TT\n" +
    summaryTail({.band160 = {2, 14, 1}, .band80 = {}, .total = {2, 14, 1}, .score = 14});

}  // namespace qvtest
