// What the console tells the contester at the end of a complete run: the
// logs without QSO lines, the fields the mask has no columns for, the QSOs
// whose date, time, mode or band is not what the contest expects (each kind
// counted, with the place of its first QSO), and the closing line with the
// claimed score. The expectations are worked out from the rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/contest_folder.h"
#include "e2e/expected.h"
#include "test_support.h"

namespace qvtest {
namespace {

const std::string& kMask = kUsualMask;
const std::string& kCountry = kOneCountry;

// A QSO line of the usual layout.
std::string qso(const std::string& bandMode, const std::string& date, const std::string& time,
                int nr, const std::string& call) {
  char line[96];
  std::snprintf(line, sizeof line, "%s %s %s %3d %-12s KV   5 ZP\r\n", bandMode.c_str(),
                date.c_str(), time.c_str(), nr, call.c_str());
  return line;
}

TEST(Warnings, WhatTheRunMadeOfTheLogs) {
  const std::string good = qso("160SSB", "19-Dec-26", "18:00", 1, "QQ1QQ");
  struct Case {
    std::string what;
    std::string mask;
    std::vector<std::pair<std::string, std::string>> logs;  // name, bytes
    std::string warnings;
    std::string closing;
  } cases[] = {
      {"a month name typed wrong",
       kMask,
       {{"A.LOG", qso("160SSB", "19-Dez-26", "18:00", 1, "QQ1QQ")}},
       "Date not of the form dd-Mon-yy in 1 QSO's, the first in line 1 of A.LOG.\n",
       closingLine(12, 1, 1)},
      // "1741" in the five columns of hh:mm reads as the time "171 ".
      {"a time without its colon",
       kMask,
       {{"A.LOG", qso("160SSB", "19-Dec-26", "1741 ", 1, "QQ1QQ")}},
       "Time not of the form hh:mm in 1 QSO's, the first in line 1 of A.LOG.\n",
       closingLine(12, 1, 1)},
      {"a mode in lower case",
       kMask,
       {{"A.LOG", qso("160ssb", "19-Dec-26", "18:00", 1, "QQ1QQ")}},
       "Mode other than CW and PH in 1 QSO's, the first in line 1 of A.LOG.\n",
       closingLine(12, 1, 1)},
      {"a QSO on 40 m",
       kMask,
       {{"A.LOG", qso(" 40SSB", "19-Dec-26", "18:00", 1, "QQ1QQ")}},
       "Band other than 160 m and 80 m in 1 QSO's, the first in line 1 of A.LOG.\n",
       closingLine(12, 1, 1)},
      // Each kind once, in another order than the warnings': counted 12, 12,
      // 12 and 2 (the region of the third again, an hour later).
      {"every kind in one log",
       kMask,
       {{"A.LOG", qso(" 40SSB", "19-Dec-26", "17:00", 1, "QQ1QQ") +
                      qso("160ssb", "19-Dec-26", "17:10", 2, "QQ2QQ") +
                      qso("160SSB", "19-Dez-26", "17:20", 3, "QQ3QQ") +
                      qso("160SSB", "19-Dec-26", "1841 ", 4, "QQ4QQ")}},
       "Date not of the form dd-Mon-yy in 1 QSO's, the first in line 3 of A.LOG.\n"
       "Time not of the form hh:mm in 1 QSO's, the first in line 4 of A.LOG.\n"
       "Mode other than CW and PH in 1 QSO's, the first in line 2 of A.LOG.\n"
       "Band other than 160 m and 80 m in 1 QSO's, the first in line 1 of A.LOG.\n",
       closingLine(38, 4, 4)},
      {"the first place in the second of three logs",
       kMask,
       {{"A.LOG", good},
        {"B.LOG", "QSO log\r\n" + qso("160SSB", "19-Dez-26", "18:10", 2, "QQ2QQ")},
        {"C.LOG", qso("160SSB", "19-Dez-26", "18:20", 3, "QQ3QQ")}},
       "Date not of the form dd-Mon-yy in 2 QSO's, the first in line 2 of B.LOG.\n",
       closingLine(16, 3, 3)},
      {"a log without QSO lines among others",
       kMask,
       {{"A.LOG", good},
        {"B.LOG", "Contest log\r\n"},
        {"C.LOG", qso("160SSB", "19-Dec-26", "18:10", 2, "QQ2QQ")}},
       "No QSO lines in B.LOG.\n",
       closingLine(14, 2, 2)},
      {"a mask without the sent code",
       "111222 333333333 44444 555 666666666666 xx 888 99",
       {{"A.LOG", good}},
       "The mask has no columns for sent code.\n",
       closingLine(12, 1, 1)},
      // Without a received code the QSO does not count.
      {"a mask without three fields",
       "111xxx 333333333 44444 xxx 666666666666 77 888 xx",
       {{"A.LOG", good}},
       "The mask has no columns for mode, sent number, received code.\n"
       "Mode other than CW and PH in 1 QSO's, the first in line 1 of A.LOG.\n"
       "No sent number in 1 QSO's, the first in line 1 of A.LOG.\n"
       "Not counted (CHK): no received number or code in 1 QSO's, the first in line 1 of A.LOG.\n",
       closingLine(0, 0, 1)},
      // Without a band the QSO has nothing to be compared with: the first of
      // its causes.
      {"no mask",
       "",
       {{"A.LOG", good}, {"B.LOG", ""}},
       "No QSO lines in B.LOG.\n"
       "The mask has no columns for band, mode, date, time, sent number, callsign, sent code, "
       "received number, received code.\n"
       "Date not of the form dd-Mon-yy in 1 QSO's, the first in line 1 of A.LOG.\n"
       "Time not of the form hh:mm in 1 QSO's, the first in line 1 of A.LOG.\n"
       "Mode other than CW and PH in 1 QSO's, the first in line 1 of A.LOG.\n"
       "Band other than 160 m and 80 m in 1 QSO's, the first in line 1 of A.LOG.\n"
       "No sent number in 1 QSO's, the first in line 1 of A.LOG.\n"
       "Not counted (CHK): a frequency of no band in 1 QSO's, the first in line 1 of A.LOG.\n",
       closingLine(0, 0, 1)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir.file("QUORVANT.INI"),
              "mycall=QY2BB\r\n" + (c.mask.empty() ? std::string() : "mask=" + c.mask + "\r\n"));
    writeFile(dir.file("CTY.DAT"), kCountry);
    std::vector<std::string> args;
    for (const auto& [name, bytes] : c.logs) {
      writeFile(dir.file(name), bytes);
      args.push_back(name);
    }
    const RunResult r = runQuorvant(dir.path, args);
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.out;
    // The progress line's count: every QSO line of the logs.
    std::size_t judged = 0;
    for (const auto& log : c.logs)
      judged += static_cast<std::size_t>(std::count(log.second.begin(), log.second.end(), '\n')) -
                (log.second.starts_with("QSO log") || log.second.starts_with("Contest") ? 1 : 0);
    EXPECT_EQ(r.console,
              kBanner + std::to_string(judged) + " QSO's done.\n" + c.warnings + c.closing)
        << c.what;
  }
}

TEST(Warnings, ClosingLineOfTheExampleAndOfACheckLog) {
  TempDir dir;
  for (const char* name : {"QUORVANT.INI", "CTY.DAT", "QY2BB.LOG"})
    writeFile(dir.file(name), readFile(sourceDir() + "/examples/" + name));
  const RunResult example = runQuorvant(dir.path, {"QY2BB.LOG"});
  EXPECT_EQ(example.exitCode, 0);
  // The example's band table: 8 QSOs and 76 points; its 40 m QSO is line 11;
  // its settings ask for the page.
  EXPECT_EQ(example.console,
            kBanner +
                "15 QSO's done.\n"
                "Band other than 160 m and 80 m in 1 QSO's, the first in line 11 of "
                "QY2BB.LOG.\n" +
                exampleCauses() + closingLine(76, 8, 15, true));
  // A check log counts no QSO.
  writeFile(dir.file("QUORVANT.INI"),
            readFile(sourceDir() + "/examples/QUORVANT.INI") + "category=checklog\r\n");
  const RunResult check = runQuorvant(dir.path, {"QY2BB.LOG"});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.console,
            kBanner +
                "15 QSO's done.\n"
                "Band other than 160 m and 80 m in 1 QSO's, the first in line 11 of "
                "QY2BB.LOG.\n"
                // Every QSO, whatever else it lacks, under the first cause.
                "Not counted (CHK): a check log (category CHECKLOG) in 15 QSO's, the "
                "first in line 4 of QY2BB.LOG.\n" +
                closingLine(0, 0, 15, true));
  EXPECT_NE(readFile(dir.file("QY2BB.sum")).find("Total score: 0\r\n"), std::string::npos);
}

// An ADIF record of one QSO on 160 m, with `more` fields.
std::string adifQso(const std::string& more) {
  return "<CALL:5>QQ1QQ<BAND:4>160m<MODE:2>CW<QSO_DATE:8>20261219<TIME_ON:4>2100<SRX:1>5"
         "<SRX_STRING:2>ZP" +
         more + "<EOR>\r\n";
}

TEST(Warnings, ALogOfAnotherStation) {
  const std::string cabrilloQso = "QSO: 1830 CW 2026-12-19 2100 QY2BB 599 1 KV QQ1QQ 599 5 ZP\r\n";
  const auto cabrillo = [&](const std::string& header) {
    return "START-OF-LOG: 3.0\r\n" + header + cabrilloQso + "END-OF-LOG:\r\n";
  };
  const std::string other = ", QUORVANT.INI has mycall=QY2BB.\n";
  struct Case {
    std::string what, log, bytes, line;  // the line the console tells, none if empty
    std::string myCall = "qy2bb";
  } cases[] = {
      {"a Cabrillo log of the settings' station, in another case", "A.CBR",
       cabrillo("CALLSIGN: qy2bb\r\n"), ""},
      {"a Cabrillo log of another station", "A.CBR", cabrillo("Callsign: dl1abc /P\r\n"),
       "Log A.CBR is of DL1ABC" + other},
      {"a Cabrillo log that names no station", "A.CBR", cabrillo("CATEGORY: SINGLE-OP\r\n"), ""},
      {"the first CALLSIGN: line decides, even without a word", "A.CBR",
       cabrillo("CALLSIGN:\r\nCALLSIGN: DL1ABC\r\n"), ""},
      // The settings keep 12 characters of it.
      {"a call longer than the settings keep", "A.CBR", cabrillo("CALLSIGN: QY2BB/ABCDEFGHIJ\r\n"),
       "Log A.CBR is of QY2BB/ABCDEFGHIJ, QUORVANT.INI has mycall=QY2BB/ABCDEF.\n",
       "qy2bb/abcdefghij"},
      {"an ADIF log of the settings' station", "A.ADI",
       "<EOH>\r\n" + adifQso("<STATION_CALLSIGN:5>qy2bb"), ""},
      {"an ADIF log of another station, named by its first record that has one", "A.ADI",
       "<EOH>\r\n" + adifQso("<STATION_CALLSIGN:1> ") + adifQso("<station_callsign:6>sp9xyz") +
           adifQso("<STATION_CALLSIGN:5>QY2BB"),
       "Log A.ADI is of SP9XYZ" + other},
      {"an ADIF log that names no station", "A.ADI", "<EOH>\r\n" + adifQso(""), ""},
      {"a DOS log names none", "A.LOG", qso("160SSB", "19-Dec-26", "18:00", 1, "QQ1QQ"), ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir.file("QUORVANT.INI"), "mycall=" + c.myCall + "\r\nmask=" + kMask + "\r\n");
    writeFile(dir.file("CTY.DAT"), kCountry);
    writeFile(dir.file(c.log), c.bytes);
    const RunResult r = runQuorvant(dir.path, {c.log});
    ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.out;
    const std::size_t done = r.console.find(" QSO's done.\n");
    ASSERT_NE(done, std::string::npos) << c.what;
    const std::string after = r.console.substr(done + 13);
    // The first line after the progress line, before every warning.
    if (c.line.empty()) {
      EXPECT_EQ(r.console.find("Log " + c.log + " is of"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(after.substr(0, c.line.size()), c.line) << c.what << ":\n" << r.console;
    }
  }
  // A run that stops tells nothing of it.
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"), "mycall=qy2bb\r\n");
  writeFile(dir.file("CTY.DAT"), kCountry);
  writeFile(dir.file("A.CBR"), cabrillo("CALLSIGN: DL1ABC\r\n"));
  const RunResult r = runQuorvant(dir.path, {"A.CBR", "MISSING.LOG"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.console.find("is of"), std::string::npos) << r.console;
}

TEST(Warnings, ByteOrderMarkIsNoPartOfTheFirstLine) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string settings = "mycall=QY2BB\r\nmask=" + kMask + "\r\n";
  // A station of Ukraine that sends no region code: CHK, as long as the
  // country file's first line gives the prefix UR from its 70th column.
  const std::string country = std::string(69, ' ') + "UR:\r\n    UR;\r\n";
  const std::string log = "160SSB 19-Dec-26 18:00   1 UR5ZZ        KV   5 XX\r\n";
  struct Case {
    const char* file;
  } cases[] = {{"QUORVANT.INI"}, {"CTY.DAT"}, {"A.LOG"}, {nullptr}};
  std::string summaryWithout;
  for (const Case& c : cases) {
    const std::string what = c.file == nullptr ? "no mark" : c.file;
    TempDir dir;
    auto write = [&](const char* name, const std::string& bytes) {
      const bool marked = c.file != nullptr && std::string(c.file) == name;
      writeFile(dir.file(name), (marked ? bom : "") + bytes);
    };
    write("QUORVANT.INI", settings);
    write("CTY.DAT", country);
    write("A.LOG", log);
    const RunResult r = runQuorvant(dir.path, {"A.LOG"});
    EXPECT_EQ(r.exitCode, 0) << what;
    EXPECT_EQ(r.console, kBanner + "1 QSO's done.\n" +
                             "Not counted (CHK): received code not a region in 1 QSO's, the first "
                             "in line 1 of A.LOG.\n" +
                             closingLine(0, 0, 1))
        << what;
    const std::string summary = readFile(dir.file("QY2BB.sum"));
    if (c.file == nullptr) {
      EXPECT_EQ(summaryWithout, summary);
    } else if (summaryWithout.empty()) {
      summaryWithout = summary;
    } else {
      EXPECT_EQ(summary, summaryWithout) << what;
    }
  }
}

TEST(Warnings, ContestNameInTheCabrilloLog) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"),
            "contest=FIRST\r\nmycall=QY2BB\r\nmask=" + kMask + "\r\ncontest=UR-160-80 CUP \r\n");
  writeFile(dir.file("CTY.DAT"), kCountry);
  writeFile(dir.file("A.LOG"), qso("160SSB", "19-Dec-26", "18:00", 1, "QQ1QQ"));
  ASSERT_EQ(runQuorvant(dir.path, {"A.LOG"}).exitCode, 0);
  const std::string cabrillo = readFile(dir.file("QY2BB.cbr"));
  // The last line wins, its value exactly as written.
  const std::string head =
      "START-OF-LOG: 2.0\r\nARRL-SECTION:\r\nCONTEST: UR-160-80 CUP \r\nCALLSIGN: ";
  EXPECT_EQ(cabrillo.substr(0, head.size()), head);
}

#ifndef _WIN32
TEST(Warnings, OnATerminalEachOnALineOfItsOwn) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"), "mycall=QY2BB\r\nmask=" + kMask + "\r\n");
  writeFile(dir.file("CTY.DAT"), kCountry);
  // A QSO on 40 m, and one in CW in the first period, which does not count.
  writeFile(dir.file("A.LOG"), qso(" 40SSB", "19-Dec-26", "17:00", 1, "QQ1QQ") +
                                   qso(" 80CW ", "19-Dec-26", "17:10", 2, "QQ2QQ"));
  writeFile(dir.file("B.LOG"), "Contest log\r\n");
  RunOptions o;
  o.onTerminal = true;
  o.term = "xterm";
  const RunResult r = runQuorvant(dir.path, {"A.LOG", "B.LOG"}, o);
  EXPECT_EQ(r.exitCode, 0);
  std::string text = r.console;  // the terminal shows each line end as CR LF
  std::erase(text, '\r');
  const std::string tail =
      "\x1b[3;1H2 QSO's done.\n"
      "No QSO lines in B.LOG.\n"
      "Band other than 160 m and 80 m in 1 QSO's, the first in line 1 of "
      "A.LOG.\n"
      "Not counted (TT): CW outside period 3 in 1 QSO's, the first in line 2 of A.LOG.\n" +
      closingLine(12, 1, 2);
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}
#else
QV_SKIPPED_TEST(Warnings, OnATerminalEachOnALineOfItsOwn, "the terminal is a POSIX pseudo-terminal")
#endif  // _WIN32

}  // namespace
}  // namespace qvtest
