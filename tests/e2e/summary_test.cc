// Scored runs end to end: the summary and the Cabrillo log of logs judged
// against a country file, compared byte for byte with files worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/contest_folder.h"
#include "e2e/expected.h"
#include "test_support.h"

namespace qvtest {
namespace {

const std::string kMaskLine = "mask=" + kUsualMask + "\r\n";

TEST(SummaryRun, WorkedExample) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"), std::string("mycall=QY2BB\r\n") + kMaskLine);
  writeFile(dir.file("CTY.DAT"), std::string(69, ' ') + "QQ:\r\n    QQ;\r\n");
  writeFile(dir.file("A.LOG"), kThreeQsoLines[0] + kThreeQsoLines[1] + kThreeQsoLines[2]);
  const RunResult r = runQuorvant(dir.path, {"A.LOG"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The third QSO, in CW at 19:00, is in period 2.
  EXPECT_EQ(r.console, kBanner + "3 QSO's done.\n" + kThreeQsoCause + closingLine(14, 2, 3));
  EXPECT_EQ(readFile(dir.file("QY2BB.sum")), crlf(kThreeQsoSummary));
}

struct LogQso {
  const char* band;  // as the logger writes it
  const char* mode;
  const char* time;  // hh:mm
  const char* call;
  int rxNumber;
  const char* rxCode;
};

// The sample log against the real country file. Its QSOs, in log order; the
// sent number is the QSO's place in the log.
const LogQso kSample[] = {
    {"160", "SSB", "17:02", "UR5ZZ", 1, "ZP"},   {"160", "SSB", "17:06", "UT7AA", 12, "ZP"},
    {"160", "SSB", "17:10", "sp9xyz", 5, "KR"},  {"160", "SSB", "17:15", "UR5ZZ", 3, "ZP"},
    {" 80", "SSB", "17:20", "DL1ABC", 7, "NW"},  {"160", "SSB", "17:22", "EW1AA", 9, "MI"},
    {" 80", "CW ", "17:40", "OK1XYZ", 2, "PR"},  {"160", "SSB", "18:00", "DL2AAA", 1, "NW"},
    {" 80", "SSB", "18:03", "DL2AAB", 2, "NW"},  {"160", "SSB", "18:06", "DL2AAC", 3, "NW"},
    {" 80", "SSB", "18:09", "DL2AAD", 4, "NW"},  {"160", "SSB", "18:12", "DL2AAE", 5, "NW"},
    {" 80", "SSB", "18:15", "DL2AAF", 6, "NW"},  {"160", "SSB", "18:18", "DL2AAG", 7, "NW"},
    {" 80", "SSB", "18:21", "DL2AAH", 8, "NW"},  {"160", "SSB", "18:24", "DL2AAI", 9, "NW"},
    {" 80", "SSB", "18:27", "DL2AAJ", 10, "NW"}, {"160", "SSB", "18:30", "DL2AAK", 11, "NW"},
    {" 80", "SSB", "18:33", "DL2AAL", 12, "NW"}, {"160", "SSB", "18:36", "DL2AAM", 13, "NW"},
    {" 80", "SSB", "18:39", "DL2AAN", 14, "NW"}, {"160", "SSB", "18:42", "DL2AAO", 15, "NW"},
    {" 80", "SSB", "18:45", "DL2AAP", 16, "NW"}, {"160", "SSB", "18:48", "DL2AAQ", 17, "NW"},
    {"160", "SSB", "18:55", "DL2AAR", 18, "NW"}, {" 40", "RTY", "19:02", "SP5ABC", 4, "WA"},
    {" 80", "SSB", "19:10", "UR3AA", 11, "CH"},  {" 80", "CW ", "21:05", "UR5ZZ", 21, "KV"},
    {" 80", "CW ", "21:07", "UR4QQ", 33, "XX"},  {"160", "CW ", "21:30", "LY2AB", 15, "VL"},
    {"160", "CW ", "21:45", "QQ9ZZ", 6, "AB"},   {"160", "CW ", "21:50", "ER1AB", 8, ""},
    {"160", "CW ", "22:10", "LY2AB", 16, "VL"},  {"160", "CW ", "23:05", "LY3CD", 2, "VL"},
};

// The rows, worked out from the rules. Regions are counted per band, mode and
// period; the band entry stamps and band changes follow the QSOs in order.
const char* const kSampleRows[] = {
    // 160 m phone, period 1: first QSO, new region ZP of Ukraine (UR).
    "  160 1702 UR5ZZ        KV001 ZP001   2  10  12  ",
    // Ukraine again with ZP: the region is counted already.
    "  160 1706 UT7AA        KV002 ZP012   2   0   2  ",
    // Poland (SP), KR: new region; the call is upper-cased.
    "  160 1710 SP9XYZ       KV003 KR005   2  10  12  ",
    // UR5ZZ again 13 minutes after its counted QSO.
    "  160 1715 UR5ZZ        KV004 ZP003   0   0   0  <30MIN",
    // Move onto 80 m at 17:20; 160 m was entered at 17:02. Germany, NW: new.
    "   80 1720 DL1ABC       KV005 NW007   2  10  12  ",
    // Back onto 160 m two minutes after the move onto 80 m.
    "  160 1722 EW1AA        KV006 MI009   0   0   0  <5MIN",
    // CW counts only in period 3.
    "   80 1740 OK1XYZ       KV007 PR002   0   0   0  TT",
    // Hour 18 begins: the band change count starts at 0. 80 m was entered at
    // 17:40, 20 minutes ago. NW of Germany is new on 160 m.
    "  160 1800 DL2AAA       KV008 NW001   2  10  12  ",
    // Every three minutes a band change, each 3 minutes after the last move:
    // changes 1 to 15 of the hour.
    "   80 1803 DL2AAB       KV009 NW002   0   0   0  <5MIN",
    "  160 1806 DL2AAC       KV010 NW003   0   0   0  <5MIN",
    "   80 1809 DL2AAD       KV011 NW004   0   0   0  <5MIN",
    "  160 1812 DL2AAE       KV012 NW005   0   0   0  <5MIN",
    "   80 1815 DL2AAF       KV013 NW006   0   0   0  <5MIN",
    "  160 1818 DL2AAG       KV014 NW007   0   0   0  <5MIN",
    "   80 1821 DL2AAH       KV015 NW008   0   0   0  <5MIN",
    "  160 1824 DL2AAI       KV016 NW009   0   0   0  <5MIN",
    "   80 1827 DL2AAJ       KV017 NW010   0   0   0  <5MIN",
    "  160 1830 DL2AAK       KV018 NW011   0   0   0  <5MIN",
    "   80 1833 DL2AAL       KV019 NW012   0   0   0  <5MIN",
    "  160 1836 DL2AAM       KV020 NW013   0   0   0  <5MIN",
    "   80 1839 DL2AAN       KV021 NW014   0   0   0  <5MIN",
    "  160 1842 DL2AAO       KV022 NW015   0   0   0  <5MIN",
    "   80 1845 DL2AAP       KV023 NW016   0   0   0  <5MIN",
    // The 16th band change of hour 18 (also a hop: >15SKIP outranks <5MIN).
    "  160 1848 DL2AAQ       KV024 NW017   0   0   0  >15SKIP",
    // No change and no hop (80 m entered 10 minutes ago), still hour 18.
    "  160 1855 DL2AAR       KV025 NW018   0   0   0  >15SKIP",
    // 40 m in RTTY at hour 19: only phone and CW are bound to their periods.
    "   40 1902 SP5ABC       KV026 WA004   2  10  12  ",
    // Phone in period 2.
    "   80 1910 UR3AA        KV027 CH011   0   0   0  TT",
    // CW in period 3; KV is a valid region code of Ukraine, new on 80 m CW.
    "   80 2105 UR5ZZ        KV028 KV021   2  10  12  ",
    // XX is no region code of Ukraine.
    "   80 2107 UR4QQ        KV029 XX033   0   0   0  CHK",
    // Lithuania, VL: new on 160 m CW.
    "  160 2130 LY2AB        KV030 VL015   2  10  12  ",
    // No country begins QQ.
    "  160 2145 QQ9ZZ        KV031 AB006   0   0   0  CHK",
    // The line ends before the received code: the exchange is missing.
    "  160 2150 ER1AB        KV032   008   0   0   0  CHK",
    // LY2AB again 40 minutes on: counts, its region known.
    "  160 2210 LY2AB        KV033 VL016   2   0   2  ",
    // Hour 23 lies outside the contest.
    "  160 2305 LY3CD        KV034 VL002   0   0   0  TT",
};

std::string pad(const std::string& s, std::size_t width) {
  return s + std::string(width > s.size() ? width - s.size() : 0, ' ');
}
std::string number3(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%3d", n);
  return b;
}
std::string zeros3(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%03d", n);
  return b;
}
std::string upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(SummaryRun, SampleLogAgainstTheRealCountryFile) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"),
            std::string("mycall=qy2bb\r\ncategory=single-op\r\nname=Q. Operator\r\n") + kMaskLine);
  writeFile(dir.file("cty.dat"), readFile(realCountryFile()));
  std::string log = "QSO log of QY2BB\r\nBANDMODE DATE      TIME   NR CALL         TX RCV RX\r\n";
  std::string cabrilloQsos;
  int nr = 0;
  for (const LogQso& q : kSample) {
    ++nr;
    std::string line = std::string(q.band) + q.mode + " 19-Dec-26 " + q.time + " " + number3(nr) +
                       " " + pad(q.call, 12) + " KV " + number3(q.rxNumber);
    if (*q.rxCode != '\0') line += std::string(" ") + q.rxCode;
    log += line + "\r\n";
    // Cabrillo: frequency, mode, date, time, own call, sent and received exchange.
    const std::string band = q.band;
    const std::string frequency = band == "160" ? " 1800" : band == " 80" ? " 3500" : " 7000";
    const std::string mode = std::string(q.mode) == "SSB"   ? "PH"
                             : std::string(q.mode) == "CW " ? "CW"
                                                            : q.mode;
    const std::string time = std::string(q.time).substr(0, 2) + std::string(q.time).substr(3, 2);
    cabrilloQsos += "QSO: " + frequency + " " + mode + " 2026-12-19 " + time +
                    " QY2BB         KV  " + zeros3(nr) + "    " + pad(upper(q.call), 12) + "  " +
                    pad("", 2 - std::string(q.rxCode).size()) + q.rxCode + "  " +
                    zeros3(q.rxNumber) + "\n";
  }
  log += "End of log\r\n";
  writeFile(dir.file("QY2BB.LOG"), log);

  const RunResult r = runQuorvant(dir.path, {"QY2BB.LOG"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // Two header lines, then the QSOs: the 26th, on 40 m in RTTY, is line 28.
  EXPECT_EQ(r.console,
            kBanner + "34 QSO's done.\n" +
                "Mode other than CW and PH in 1 QSO's, the first in line 28 of "
                "QY2BB.LOG.\n"
                "Band other than 160 m and 80 m in 1 QSO's, the first in line 28 of "
                "QY2BB.LOG.\n"
                // QSO n is line n + 2: ER1AB (32) without a received code, QQ9ZZ
                // (31) of no country, UR4QQ (29) with XX, LY3CD (34) at 23:05,
                // UR3AA (27) in phone at 19:10, OK1XYZ (7) in CW at 17:40, the
                // two >15SKIP from DL2AAQ (24), the hops from QSO 6, the repeat 4.
                "Not counted (CHK): no received number or code in 1 QSO's, the first in "
                "line 34 of QY2BB.LOG.\n"
                "Not counted (CHK): callsign not found in CTY.DAT in 1 QSO's, the first "
                "in line 33 of QY2BB.LOG.\n"
                "Not counted (CHK): received code not a region in 1 QSO's, the first in "
                "line 31 of QY2BB.LOG.\n"
                "Not counted (TT): outside the contest's periods in 1 QSO's, the first in "
                "line 36 of QY2BB.LOG.\n"
                "Not counted (TT): phone outside period 1 in 1 QSO's, the first in line "
                "29 of QY2BB.LOG.\n"
                "Not counted (TT): CW outside period 3 in 1 QSO's, the first in line 9 of "
                "QY2BB.LOG.\n"
                "Not counted (>15SKIP): more than 15 band changes in the hour in 2 QSO's, "
                "the first in line 26 of QY2BB.LOG.\n"
                "Not counted (<5MIN): within 5 minutes of a band change in 16 QSO's, the "
                "first in line 8 of QY2BB.LOG.\n"
                "Not counted (<30MIN): a repeat within 30 minutes in 1 QSO's, the first in "
                "line 6 of QY2BB.LOG.\n" +
                closingLine(88, 9, 34));
  std::string rows;
  for (const char* row : kSampleRows)
    rows += std::string(row) + "\n";
  // 160 m: 12+2+12+12+12+2 from six QSOs, four new regions; 80 m: two of 12;
  // 40 m: one of 12, in the totals only.
  EXPECT_EQ(
      readFile(dir.file("QY2BB.sum")),
      crlf(kSummaryHeader + rows +
           summaryTail(
               {.band160 = {6, 52, 4}, .band80 = {2, 24, 2}, .total = {9, 88, 7}, .score = 88})));
  EXPECT_EQ(readFile(dir.file("QY2BB.cbr")), crlf("START-OF-LOG: 2.0\n"
                                                  "ARRL-SECTION:\n"
                                                  "CONTEST: \n"
                                                  "CALLSIGN: QY2BB       \n"
                                                  "CATEGORY: SINGLE-OP\n"
                                                  "CLAIMED-SCORE: 88\n"
                                                  "OPERATORS: \n"
                                                  "CLUB: \n"
                                                  "NAME: Q. Operator\n"
                                                  "CREATED-BY: SOLVIRAN v1.00\n" +
                                                  cabrilloQsos + "END-OF-LOG:\n"));
}

TEST(SummaryRun, CheckLogScoresNothing) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"),
            std::string("mycall=QY2BB\r\ncategory=checklog\r\n") + kMaskLine);
  writeFile(dir.file("CTY.DAT"), std::string(69, ' ') + "QQ:\r\n    QQ;\r\n");
  writeFile(dir.file("A.LOG"), "160SSB 19-Dec-26 18:00   1 QQ1QQ        KV   5 ZP\r\n");
  const RunResult r = runQuorvant(dir.path, {"A.LOG"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(readFile(dir.file("QY2BB.sum")),
            crlf(kSummaryHeader + "  160 1800 QQ1QQ        KV001 ZP005   0   0   0  CHK\n" +
                 summaryTail({})));
  EXPECT_NE(readFile(dir.file("QY2BB.cbr")).find("CATEGORY: CHECKLOG\r\nCLAIMED-SCORE: 0\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace qvtest
