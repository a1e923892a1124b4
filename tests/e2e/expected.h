// Report texts worked out by hand from the report layouts, shared by the
// end-to-end tests. Lines are given with "\n"; the files hold CR LF.
#pragma once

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

inline const std::string kBanner =
    "QUORVANT 1.00 - Cabrillo converter and scorer for the 160 m and 80 m contest (c) 2026 "
    "QUORVANT authors\n\n";

}  // namespace qvtest
