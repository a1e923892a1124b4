// Exports of other loggers as they come: QSOs on bands the contest does not
// score, serials above 999, digital modes, half exchanges, QSOs of several
// nights and an export saved under a DOS logger's name. What each becomes in
// the reports, and what the console tells of it, worked out from the rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "e2e/contest_folder.h"
#include "e2e/expected.h"
#include "test_support.h"

namespace qvtest {
namespace {

std::string field(const std::string& name, const std::string& value) {
  return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// An ADIF record of the fields given as name, value pairs.
std::string record(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string r;
  for (const auto& [name, value] : fields)
    r += field(name, value);
  return r + "<EOR>\r\n";
}

// A QSO of 19 December 2026 on 160 m, phone, with a whole exchange.
std::string qso160(const std::string& call, const std::string& time, const std::string& stx,
                   const std::string& srx) {
  return record({{"CALL", call},
                 {"BAND", "160m"},
                 {"MODE", "SSB"},
                 {"QSO_DATE", "20261219"},
                 {"TIME_ON", time},
                 {"STX", stx},
                 {"STX_STRING", "KV"},
                 {"SRX", srx},
                 {"SRX_STRING", "ZP"}});
}

std::string dosLine(const std::string& date, const std::string& time, int nr,
                    const std::string& call) {
  char line[96];
  std::snprintf(line, sizeof line, "160SSB %s %s %3d %-12s KV   5 ZP\r\n", date.c_str(),
                time.c_str(), nr, call.c_str());
  return line;
}

const std::string kHeader =
    "Exported by a logger\r\n" + field("ADIF_VER", "3.1.4") + "\r\n<EOH>\r\n";

TEST(Exports, WhatTheConsoleTellsOfThem) {
  struct Case {
    std::string what;
    std::string mask;  // empty: none
    std::vector<std::pair<std::string, std::string>> logs;
    std::string warnings;
    std::string closing;
  } cases[] = {
      // Only the 160 m QSOs with a callsign are read; the place is the
      // record's in the file.
      {"records on 2 m, 12 m and 160 m",
       kUsualMask,
       {{"A.ADI",
         kHeader + record({{"CALL", "QQ1QQ"}, {"BAND", "2m"}}) + qso160("QQ2QQ", "1800", "1", "5") +
             record({{"CALL", "QQ3QQ"}, {"BAND", "12M"}}) +
             record({{"BAND", "160m"}, {"MODE", "SSB"}}) + qso160("QQ4QQ", "1810", "2", "6")}},
       "3 QSO's of A.ADI not read (another band or no callsign), the first QSO 1.\n",
       closingLine(14, 2, 2)},
      {"a Cabrillo QSO on 6 m between two of 160 m",
       kUsualMask,
       {{"B.CBR",
         "START-OF-LOG: 3.0\r\nCALLSIGN: QY2BB\r\n"
         "QSO: 1830 PH 2026-12-19 1800 QY2BB 59 1 KV QQ1QQ 59 5 ZP\r\n"
         "QSO: 50100 PH 2026-12-19 1805 QY2BB 59 2 KV QQ2QQ 59 6 ZP\r\n"
         "QSO: 1830 PH 2026-12-19 1810 QY2BB 59 3 KV QQ3QQ 59 7 ZP\r\n"
         "QSO: 1830 PH 2026-12-19 1815 QY2BB\r\nEND-OF-LOG:\r\n"}},
       "2 QSO's of B.CBR not read (another band or no callsign), the first QSO 2.\n",
       closingLine(14, 2, 2)},
      // The forms' mask has 4 columns for a number: 1234 fits, 12345 does not.
      {"serials of 4 and 5 digits in the forms' mask",
       kUsualMask,
       {{"A.ADI", qso160("QQ1QQ", "1800", "1234", "5") + qso160("QQ2QQ", "1810", "12345", "6")}},
       "Field longer than its columns in 1 QSO's, the first in QSO 2 of A.ADI.\n",
       closingLine(14, 2, 2)},
      // Beside a DOS log the settings' mask cuts the QSOs: 3 columns.
      {"serials of 4 and 5 digits in the settings' mask",
       kUsualMask,
       {{"A.ADI", qso160("QQ1QQ", "1800", "1234", "5") + qso160("QQ2QQ", "1810", "12345", "6")},
        {"B.LOG", dosLine("19-Dec-26", "18:20", 3, "QQ3QQ")}},
       "Field longer than its columns in 2 QSO's, the first in QSO 1 of A.ADI.\n",
       closingLine(16, 3, 3)},
      {"no sent number in one QSO of many",
       kUsualMask,
       {{"C.CBR",
         "START-OF-LOG: 3.0\r\n"
         "QSO: 1830 PH 2026-12-19 1800 QY2BB 59 1 KV QQ1QQ 59 5 ZP\r\n"
         "X-QSO: a line of no QSO\r\n"
         "QSO: 1830 PH 2026-12-19 1801 QY2BB 5NN KV QQ2QQ 7 ZP\r\n"
         "QSO: 1830 PH 2026-12-19 1802 QY2BB 59 3 KV QQ3QQ 59 9 ZP\r\n"}},
       "No sent number in 1 QSO's, the first in QSO 2 of C.CBR.\n",
       closingLine(16, 3, 3)},
      // A region of the second night earns nothing: regions do not know dates.
      {"two dates",
       kUsualMask,
       {{"A.LOG",
         dosLine("19-Dec-26", "18:00", 1, "QQ1QQ") + dosLine("20-Dec-26", "18:00", 2, "QQ2QQ")}},
       "QSO's of 2 dates, from 2026-12-19 to 2026-12-20: each night is a contest of its own, "
       "score it apart.\n",
       closingLine(14, 2, 2)},
      // A date not of the form is no date of the count.
      {"three dates and one of no form",
       kUsualMask,
       {{"A.LOG", dosLine("25-Dec-26", "18:00", 1, "QQ1QQ") +
                      dosLine("18-Dec-26", "18:00", 2, "QQ2QQ") +
                      dosLine("19-Dez-26", "18:00", 3, "QQ3QQ") +
                      dosLine("19-Dec-26", "18:00", 4, "QQ4QQ")}},
       "Date not of the form dd-Mon-yy in 1 QSO's, the first in line 3 of A.LOG.\n"
       "QSO's of 3 dates, from 2026-12-18 to 2026-12-25: each night is a contest of its own, "
       "score it apart.\n",
       closingLine(18, 4, 4)},
      // Its header's <EOH> tells the form, whatever the name.
      {"an ADIF export named .LOG",
       kUsualMask,
       {{"NIGHT.LOG", kHeader + qso160("QQ1QQ", "1800", "1", "5")}},
       "",
       closingLine(12, 1, 1)},
  };
  for (const Case& c : cases) {
    const ContestFolder f("mycall=QY2BB\r\n" +
                          (c.mask.empty() ? std::string() : "mask=" + c.mask + "\r\n"));
    std::vector<std::string> args;
    for (const auto& [name, bytes] : c.logs) {
      f.put(name, bytes);
      args.push_back(name);
    }
    const RunResult r = f.run(args);
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.out;
    const std::size_t judged = std::stoul(c.closing.substr(c.closing.find(" of ") + 4));
    EXPECT_EQ(r.console,
              kBanner + std::to_string(judged) + " QSO's done.\n" + c.warnings + c.closing)
        << c.what;
  }
}

// The Cabrillo log keeps what the export said: a serial above 999, a received
// number without its code, a mode by its Cabrillo name. The second QSO has
// no sent code, but its line goes on past the code's columns, which are then
// blanks.
TEST(Exports, TheCabrilloLogKeepsWhatTheExportSaid) {
  const ContestFolder f;
  f.put("A.ADI", qso160("QQ1QQ", "1800", "1234", "5") + record({{"CALL", "QQ2QQ"},
                                                                {"BAND", "160m"},
                                                                {"MODE", "MFSK"},
                                                                {"QSO_DATE", "20261219"},
                                                                {"TIME_ON", "1805"},
                                                                {"STX", "7"},
                                                                {"SRX", "8"}}));
  const RunResult r = f.run({"A.ADI"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::string cabrillo = f.read("QY2BB.cbr");
  EXPECT_NE(cabrillo.find("QSO:  1800 PH 2026-12-19 1800 QY2BB         KV  1234    QQ1QQ         "
                          "ZP  0005\r\n"),
            std::string::npos)
      << cabrillo;
  EXPECT_NE(cabrillo.find("QSO:  1800 DG  2026-12-19 1805 QY2BB             0007    QQ2QQ         "
                          "    0008\r\n"),
            std::string::npos)
      << cabrillo;
}

// A summary row as its layout gives it: the band right-aligned in 5, the
// time, the callsign in its 12 columns, each exchange (code and number)
// right-aligned in 5 and never cut, the three points in 2 each, the Remark.
std::string row(const char* band, const char* time, const char* call, const std::string& tx,
                const std::string& rx, int qso, int region, const char* remark) {
  char text[128];
  std::snprintf(text, sizeof text, "%5s %s %-12s %5s %5s  %2d  %2d  %2d  %s\n", band, time, call,
                tx.c_str(), rx.c_str(), qso, region, qso + region, remark);
  return text;
}

// A Cabrillo QSO line as its layout gives it.
std::string cabrilloLine(const char* frequency, const char* mode, const char* date,
                         const char* time, const std::string& tx, const char* call,
                         const char* rxCode, const char* rxNumber) {
  char text[160];
  std::snprintf(text, sizeof text, "QSO: %s %s %s %s %-12s  %s    %-12s  %2s  %3s\n", frequency,
                mode, date, time, "QY2BB", tx.c_str(), call, rxCode, rxNumber);
  return text;
}

// A general logger's export of two nights on many bands and modes, with a
// header of several lines and CR LF line ends, scored by the example's
// settings and country file. As no log of the run is a DOS logger's, its
// QSOs are written in the forms' mask "111222 333333333 44444 5555
// 666666666666 77 8888 99" (numbers in 4 columns).
TEST(Exports, AGeneralLoggersExportEndToEnd) {
  const std::string adif =
      "General logger 5.2 export\r\nStation QY2BB\r\n\r\n" + field("ADIF_VER", "3.1.4") + "\r\n" +
      field("PROGRAMID", "GENLOG") + "\r\n<EOH>\r\n" +
      // 1: a digital QSO on 20 m before the contest: no exchange at all.
      record({{"CALL", "DL1ABC"},
              {"BAND", "20m"},
              {"MODE", "FT8"},
              {"QSO_DATE", "20261219"},
              {"TIME_ON", "165000"}}) +
      // 2: on 2 m, not read.
      record({{"CALL", "UR5ZZ"},
              {"BAND", "2m"},
              {"MODE", "FM"},
              {"QSO_DATE", "20261219"},
              {"TIME_ON", "1655"}}) +
      // 3: a serial above 999 and a received exchange behind a report.
      record({{"CALL", "UR5ZZ"},
              {"BAND", "160m"},
              {"MODE", "SSB"},
              {"QSO_DATE", "20261219"},
              {"TIME_ON", "170200"},
              {"STX", "1001"},
              {"STX_STRING", "KV"},
              {"SRX_STRING", "59 1 ZP"}}) +
      // 4: on 6 m, not read.
      record({{"CALL", "SP9XYZ"},
              {"BAND", "6m"},
              {"MODE", "SSB"},
              {"QSO_DATE", "20261219"},
              {"TIME_ON", "1705"}}) +
      // 5: the band from the frequency in MHz; lower sideband is phone.
      record({{"CALL", "UT7AA"},
              {"FREQ", "1.8305"},
              {"MODE", "LSB"},
              {"QSO_DATE", "20261219"},
              {"TIME_ON", "1706"},
              {"STX", "2"},
              {"STX_STRING", "KV"},
              {"SRX", "12"},
              {"SRX_STRING", "ZP"}}) +
      // 6: no callsign, not read.
      record({{"BAND", "160m"}, {"MODE", "SSB"}, {"QSO_DATE", "20261219"}, {"TIME_ON", "1708"}}) +
      // 7: CW in the first period.
      record({{"CALL", "OK1XYZ"},
              {"BAND", "80m"},
              {"MODE", "CW"},
              {"QSO_DATE", "20261219"},
              {"TIME_ON", "1740"},
              {"STX", "3"},
              {"STX_STRING", "KV"},
              {"SRX_STRING", "599 7 PR"}}) +
      // 8: RTTY on 40 m.
      record({{"CALL", "SP5ABC"},
              {"BAND", "40m"},
              {"MODE", "RTTY"},
              {"QSO_DATE", "20261219"},
              {"TIME_ON", "1805"},
              {"STX", "4"},
              {"STX_STRING", "KV"},
              {"SRX", "4"},
              {"SRX_STRING", "WA"}}) +
      // 9: on 12 m, not read.
      record({{"CALL", "LY2AB"},
              {"BAND", "12m"},
              {"MODE", "CW"},
              {"QSO_DATE", "20261219"},
              {"TIME_ON", "1807"}}) +
      // 10: a received number without a code.
      record({{"CALL", "EW1AA"},
              {"BAND", "160m"},
              {"MODE", "SSB"},
              {"QSO_DATE", "20261219"},
              {"TIME_ON", "1810"},
              {"STX", "5"},
              {"STX_STRING", "KV"},
              {"SRX", "9"}}) +
      // 11: no sent number.
      record({{"CALL", "LY2AB"},
              {"BAND", "160m"},
              {"MODE", "CW"},
              {"QSO_DATE", "20261219"},
              {"TIME_ON", "2130"},
              {"STX_STRING", "KV"},
              {"SRX", "15"},
              {"SRX_STRING", "VL"}}) +
      // 12: the next night.
      record({{"CALL", "UR4QQ"},
              {"BAND", "80m"},
              {"MODE", "USB"},
              {"QSO_DATE", "20261220"},
              {"TIME_ON", "1730"},
              {"STX", "6"},
              {"STX_STRING", "KV"},
              {"SRX", "33"},
              {"SRX_STRING", "KV"}});
  const ContestFolder f(ContestFolder::exampleFile("QUORVANT.INI"),
                        ContestFolder::exampleFile("CTY.DAT"));
  f.put("export.adi", adif);
  const RunResult r = f.run({"export.adi"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.console,
            kBanner +
                "8 QSO's done.\n"
                "4 QSO's of export.adi not read (another band or no callsign), the first QSO 2.\n"
                "Mode other than CW and PH in 2 QSO's, the first in QSO 1 of export.adi.\n"
                "Band other than 160 m and 80 m in 2 QSO's, the first in QSO 1 of export.adi.\n"
                "No sent number in 2 QSO's, the first in QSO 1 of export.adi.\n"
                "QSO's of 2 dates, from 2026-12-19 to 2026-12-20: each night is a contest of its "
                "own, score it apart.\n"
                // QSOs 1 and 10 without a received exchange, 7 in CW before period 3.
                "Not counted (CHK): no received number or code in 2 QSO's, the first in QSO 1 of "
                "export.adi.\n"
                "Not counted (TT): CW outside period 3 in 1 QSO's, the first in QSO 7 of "
                "export.adi.\n" +
                closingLine(50, 5, 8, true));
  // 1: hour 16 and no exchange: CHK outranks TT. 3: a new region (12).
  // 5: its region again (2). 7: CW in the first period: TT. 8: RTTY is
  // judged by the hours alone; a new region on 40 m. 10: no received code:
  // CHK. 11: a new region of CW in the third period. 12: a new region of
  // phone on 80 m.
  const std::string rows = row("20", "1650", "DL1ABC", "0000", "", 0, 0, "CHK") +
                           row("160", "1702", "UR5ZZ", "KV1001", "ZP0001", 2, 10, "") +
                           row("160", "1706", "UT7AA", "KV0002", "ZP0012", 2, 0, "") +
                           row("80", "1740", "OK1XYZ", "KV0003", "PR0007", 0, 0, "TT") +
                           row("40", "1805", "SP5ABC", "KV0004", "WA0004", 2, 10, "") +
                           row("160", "1810", "EW1AA", "KV0005", "0009", 0, 0, "CHK") +
                           row("160", "2130", "LY2AB", "KV0000", "VL0015", 2, 10, "") +
                           row("80", "1730", "UR4QQ", "KV0006", "KV0033", 2, 10, "");
  EXPECT_EQ(
      f.read("QY2BB.sum"),
      crlf(kSummaryHeader + rows +
           summaryTail(
               {.band160 = {3, 26, 2}, .band80 = {1, 12, 1}, .total = {5, 50, 4}, .score = 50})));
  const std::string qsos =
      cabrilloLine("14000", "DG ", "2026-12-19", "1650", "  0000", "DL1ABC", "", "") +
      cabrilloLine(" 1800", "PH", "2026-12-19", "1702", "KV  1001", "UR5ZZ", "ZP", "0001") +
      cabrilloLine(" 1800", "PH", "2026-12-19", "1706", "KV  0002", "UT7AA", "ZP", "0012") +
      cabrilloLine(" 3500", "CW", "2026-12-19", "1740", "KV  0003", "OK1XYZ", "PR", "0007") +
      cabrilloLine(" 7000", "RY ", "2026-12-19", "1805", "KV  0004", "SP5ABC", "WA", "0004") +
      cabrilloLine(" 1800", "PH", "2026-12-19", "1810", "KV  0005", "EW1AA", "", "0009") +
      cabrilloLine(" 1800", "CW", "2026-12-19", "2130", "KV  0000", "LY2AB", "VL", "0015") +
      cabrilloLine(" 3500", "PH", "2026-12-20", "1730", "KV  0006", "UR4QQ", "KV", "0033");
  EXPECT_EQ(f.read("QY2BB.cbr"),
            crlf("START-OF-LOG: 2.0\nARRL-SECTION:\nCONTEST: \nCALLSIGN: QY2BB       \n"
                 "CATEGORY: SINGLE-OP\nCLAIMED-SCORE: 50\nOPERATORS: QY2BB\n"
                 "CLUB: Example Radio Club\nNAME: Example Operator\nADDRESS: 1 Antenna Road\n"
                 "ADDRESS: Example Town\nSOAPBOX: Fine conditions on 160 m.\n"
                 "CREATED-BY: SOLVIRAN v1.00\n" +
                 qsos + "END-OF-LOG:\n"));
}

}  // namespace
}  // namespace qvtest
