// The committee's check end to end: a small contest made by hand, five logs
// and three files that are none, whose every verdict and score is worked out
// from the rules; the refusals before anything is made; a stop that leaves
// nothing; the same bytes whatever order the files were made in and however
// many threads judge them.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "browser_check.h"
#include "check/csv_fields.h"
#include "e2e/contest_folder.h"
#include "e2e/expected.h"
#include "faulty_run.h"
#include "run/run.h"
#include "test_support.h"

namespace qvtest {
namespace {

// A QSO line of 19 December 2026 on 160 m, phone: both calls with "59", a
// number and a code.
std::string qso(const std::string& time, const std::string& own, const std::string& sentNumber,
                const std::string& sentCode, const std::string& worked,
                const std::string& receivedNumber, const std::string& receivedCode) {
  return "QSO: 1830 PH 2026-12-19 " + time + " " + own + " 59 " + sentNumber + " " + sentCode +
         " " + worked + " 59 " + receivedNumber + " " + receivedCode + "\r\n";
}

std::string cabrillo(const std::string& header, const std::string& qsos) {
  return "START-OF-LOG: 3.0\r\n" + header + qsos + "END-OF-LOG:\r\n";
}

struct LogFile {
  std::string name, bytes;
};

// The contest. Every station sends its own code (QQ1A "AA", ...); QQ8Y and
// QQ9Z sent no log. Remarks on what each QSO shows.
std::vector<LogFile> handMadeContest() {
  const std::string a =
      qso("1700", "QQ1A", "1", "AA", "QQ2B", "1", "BB") +   // OK
      qso("1710", "QQ1A", "2", "AA", "QQ3C", "7", "CC") +   // OK: 7 is QQ3C's 007
      qso("1735", "QQ1A", "3", "AA", "QQ2B", "2", "BB") +   // OK at the window's edge, 5
      qso("1740", "QQ1A", "4", "AA", "QQ3C", "3", "CC") +   // NIL: QQ3C's is 6 minutes on
      qso("1745", "QQ1A", "5", "AA", "QQ2V", "3", "BB") +   // BUSTED-CALL: QQ2B
      qso("1750", "QQ1A", "6", "AA", "QQ9Z", "1", "ZZ") +   // UNIQUE
      qso("1752", "QQ1A", "7", "AA", "QQ8Y", "1", "YY") +   // NO-LOG: QQ3C has it too
      qso("1799", "QQ1A", "8", "AA", "QQ5E", "1", "EE") +   // NIL: no time of day
      qso("1815", "QQ1A", "9", "AA", "QQ2B", "4", "BB") +   // OK with the first of two
      qso("1820", "QQ1A", "10", "AA", "QQ4D", "1", "DD") +  // NIL against a check log
      qso("1825", "QQ1A", "11", "AA", "QQ5E", "9", "EE");   // BUSTED-EXCHANGE
  const std::string b = qso("1700", "QQ2B", "1", "BB", "QQ1A", "1", "AA") +
                        qso("1740", "QQ2B", "2", "BB", "QQ1A", "3", "AA") +
                        qso("1746", "QQ2B", "3", "BB", "QQ1A", "5", "AA") +  // PARTNER-BUSTED
                        qso("1813", "QQ2B", "4", "BB", "QQ1A", "9", "AA") +  // 2 minutes off
                        qso("1817", "QQ2B", "5", "BB", "QQ1A", "9", "AA");   // 2 off too: NIL
  const std::string c =
      qso("1712", "QQ3C", "007", "CC", "QQ1A", "2", "AA") +
      qso("1746", "QQ3C", "3", "CC", "QQ1A", "4", "AA") +  // NIL
      qso("1753", "QQ3C", "4", "CC", "QQ8Y", "2", "YY") +  // NO-LOG
      qso("1800", "QQ3C", "5", "CC", "QQ5E", "1", "EE") +  // NIL
      qso("1815", "QQ3C", "6", "CC", "QQ5E", "2", "EE");   // <30MIN, until the NIL goes
  const std::string d = qso("1705", "QQ4D", "1", "DD", "QQ5E", "1", "EE");
  const std::string e = qso("1705", "QQ5E", "1", "EE", "QQ4D", "1", "DD") +
                        qso("1815", "QQ5E", "2", "EE", "QQ3C", "6", "CC") +
                        qso("1825", "QQ5E", "3", "EE", "QQ1A", "8", "AA");  // BUSTED-EXCHANGE
  return {
      {"a.log", cabrillo("CALLSIGN: QQ1A\r\nCATEGORY-OPERATOR: SINGLE-OP\r\nCATEGORY-POWER: low\r\n"
                         "CLAIMED-SCORE: 100\r\nCONTEST: UR-160-80\r\n",
                         a)},
      {"b.cbr", cabrillo("CALLSIGN: qq2b\r\nCATEGORY: SINGLE-OP\r\n", b)},
      {"c.cbr", cabrillo("CALLSIGN: QQ3C\r\nCATEGORY: SINGLE-OP\r\n", c)},
      {"d.cbr", cabrillo("CALLSIGN: QQ4D\r\nCATEGORY: CHECKLOG\r\n", d)},
      {"e.cbr", cabrillo("CALLSIGN: QQ5E\r\nCATEGORY: SINGLE-OP\r\n", e)},
      {"notes.txt", "not a log\r\n"},
      {"z.cbr", "START-OF-LOG: 3.0\r\nCATEGORY: X\r\n"},
  };
}

// Worked out from the rules: each log's points as a station run alone
// gives them (a new region 12, a region again 2, a repeat within 30
// minutes 0, a check log nothing), then the same over the QSOs kept.
const std::string kResults =
    "call,category,file,qsos,claimed,scored,checked,ok,busted_exchange,busted_call,"
    "partner_busted,nil,unique,no_log\n"
    "QQ1A,SINGLE-OP LOW,a.log,11,100,80,52,4,1,1,0,3,1,1\n"
    "QQ2B,SINGLE-OP,b.cbr,5,,16,16,3,0,0,1,1,0,0\n"
    "QQ3C,SINGLE-OP,c.cbr,5,,38,36,2,0,0,0,2,0,1\n"
    "QQ4D,CHECKLOG,d.cbr,1,,0,0,1,0,0,0,0,0,0\n"
    "QQ5E,SINGLE-OP,e.cbr,3,,36,24,2,1,0,0,0,0,0\n";

const std::string kQsos =
    "call,qso,band,mode,date,time,worked,verdict,partner,partner_qso,minutes,detail,points,"
    "checked_points\n"
    "QQ1A,1,160,PH,2026-12-19,1700,QQ2B,OK,QQ2B,1,0,,12,12\n"
    "QQ1A,2,160,PH,2026-12-19,1710,QQ3C,OK,QQ3C,1,2,,12,12\n"
    "QQ1A,3,160,PH,2026-12-19,1735,QQ2B,OK,QQ2B,2,5,,2,2\n"
    "QQ1A,4,160,PH,2026-12-19,1740,QQ3C,NIL,QQ3C,2,6,OUTSIDE-WINDOW,2,0\n"
    "QQ1A,5,160,PH,2026-12-19,1745,QQ2V,BUSTED-CALL,QQ2B,3,1,QQ2B,2,0\n"
    "QQ1A,6,160,PH,2026-12-19,1750,QQ9Z,UNIQUE,,,,,12,12\n"
    "QQ1A,7,160,PH,2026-12-19,1752,QQ8Y,NO-LOG,,,,,12,12\n"
    "QQ1A,8,160,PH,2026-12-19,1799,QQ5E,NIL,,,,,12,0\n"
    "QQ1A,9,160,PH,2026-12-19,1815,QQ2B,OK,QQ2B,4,-2,,2,2\n"
    "QQ1A,10,160,PH,2026-12-19,1820,QQ4D,NIL,,,,,12,0\n"
    "QQ1A,11,160,PH,2026-12-19,1825,QQ5E,BUSTED-EXCHANGE,QQ5E,3,0,3 EE,0,0\n"
    "QQ2B,1,160,PH,2026-12-19,1700,QQ1A,OK,QQ1A,1,0,,12,12\n"
    "QQ2B,2,160,PH,2026-12-19,1740,QQ1A,OK,QQ1A,3,-5,,2,2\n"
    "QQ2B,3,160,PH,2026-12-19,1746,QQ1A,PARTNER-BUSTED,QQ1A,5,-1,QQ2V,0,0\n"
    "QQ2B,4,160,PH,2026-12-19,1813,QQ1A,OK,QQ1A,9,2,,2,2\n"
    "QQ2B,5,160,PH,2026-12-19,1817,QQ1A,NIL,,,,,0,0\n"
    "QQ3C,1,160,PH,2026-12-19,1712,QQ1A,OK,QQ1A,2,-2,,12,12\n"
    "QQ3C,2,160,PH,2026-12-19,1746,QQ1A,NIL,QQ1A,4,-6,OUTSIDE-WINDOW,2,0\n"
    "QQ3C,3,160,PH,2026-12-19,1753,QQ8Y,NO-LOG,,,,,12,12\n"
    "QQ3C,4,160,PH,2026-12-19,1800,QQ5E,NIL,,,,,12,0\n"
    "QQ3C,5,160,PH,2026-12-19,1815,QQ5E,OK,QQ5E,2,0,,0,12\n"
    "QQ4D,1,160,PH,2026-12-19,1705,QQ5E,OK,QQ5E,1,0,,0,0\n"
    "QQ5E,1,160,PH,2026-12-19,1705,QQ4D,OK,QQ4D,1,0,,12,12\n"
    "QQ5E,2,160,PH,2026-12-19,1815,QQ3C,OK,QQ3C,5,0,,12,12\n"
    "QQ5E,3,160,PH,2026-12-19,1825,QQ1A,BUSTED-EXCHANGE,QQ1A,11,0,11 AA,12,0\n";

const std::string kClosing = "Checked 5 logs, 25 QSO's: OUT written.\n";
const std::string kSteps = "Reading the logs ...\nJudging and cross-checking ...\n";

// A contest folder with LOGS holding `logs`, made in the order given.
struct CheckFolder {
  ContestFolder folder{kUsualSettings, kOneCountry};
  explicit CheckFolder(const std::vector<LogFile>& logs) {
    std::filesystem::create_directory(folder.dir.file("LOGS"));
    for (const LogFile& log : logs)
      writeFile(folder.dir.file("LOGS/" + log.name), log.bytes);
  }
  std::string out(const std::string& name) const { return folder.read("OUT/" + name); }
};

TEST(Check, AHandMadeContest) {
  CheckFolder f(handMadeContest());
  std::filesystem::create_directory(f.folder.dir.file("LOGS/sub"));  // passed over
  const RunResult r = f.folder.run({"--check", "LOGS", "OUT"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.console;
  EXPECT_EQ(r.console, kBanner + kSteps + kClosing);
  EXPECT_EQ(f.out("results.csv"), crlf(kResults));
  EXPECT_EQ(f.out("qsos.csv"), crlf(kQsos));
  EXPECT_EQ(listDir(f.folder.dir.file("OUT")),
            (std::vector<std::string>{"index.html", "qsos.csv", "report.txt", "results.csv",
                                      "stations"}));
  EXPECT_EQ(
      listDir(f.folder.dir.file("OUT/stations")),
      (std::vector<std::string>{"QQ1A.html", "QQ1A.txt", "QQ2B.html", "QQ2B.txt", "QQ3C.html",
                                "QQ3C.txt", "QQ4D.html", "QQ4D.txt", "QQ5E.html", "QQ5E.txt"}));
  // Each station's page: the three scores named, the log's contest, the
  // checked judging (its 4 OK, 1 UNIQUE and 1 NO-LOG QSOs kept, 6 counted
  // of 11 judged), each QSO's verdict, a removed one marked and standing in
  // the chart apart.
  const std::string page = f.out("stations/QQ1A.html");
  for (const char* part :
       {"<tr><th>Claimed in the log</th><td>100</td></tr>",
        "<tr><th>Scored by the rules</th><td>80</td></tr>", "<tr><th>Checked</th><td>52</td></tr>",
        "<tr><th>Contest</th><td>UR-160-80</td></tr>",
        "<tr><th>Counted QSO&#39;s</th><td>6</td></tr>",
        "<tr><th>Judged QSO&#39;s</th><td>11</td></tr>",
        "<td>QQ2V</td><td>AA0005</td><td>BB0003</td><td>0</td><td>0</td><td>0</td><td></td>"
        "<td class=\"removed\">BUSTED-CALL (removed)</td>",
        "<td>QQ2B</td><td>AA0001</td><td>BB0001</td><td>2</td><td>10</td><td>12</td><td></td>"
        "<td>OK</td>",
        "<rect class=\"r-removed\"", "for a checked score of 52"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
  // A station's report: each QSO that is not OK, with its reason, the
  // partner's own line and what it cost; then whom it failed to log.
  const std::string a = f.out("stations/QQ1A.txt");
  for (const char* part : {
           "Checked score:  52",
           "QSO 5: 2026-12-19 1745 160 m PH QQ2V         sent 5 AA       rcvd 3 BB\r\n"
           "  BUSTED-CALL: you logged a call one character off the station worked (the right "
           "call is QQ2B)\r\n"
           "  QQ2B's QSO 3: 2026-12-19 1746 160 m PH QQ1A         sent 3 BB       rcvd 5 AA (1 "
           "min apart)\r\n"
           "  Points: 2 claimed, 0 checked\r\n",
           "QSO 11: 2026-12-19 1825 160 m PH QQ5E         sent 11 AA      rcvd 9 EE\r\n"
           "  BUSTED-EXCHANGE: the exchange you logged is not the one your partner sent\r\n",
           "  QQ2B QSO 5: 2026-12-19 1817 160 m PH QQ1A         sent 5 BB       rcvd 9 AA  NIL\r\n",
           // A NIL with its near miss, 6 minutes on, outside the window.
           "QSO 4: 2026-12-19 1740 160 m PH QQ3C         sent 4 AA       rcvd 3 CC\r\n"
           "  NIL: not in the log of the station you logged\r\n"
           "  QQ3C's QSO 2 at 1746, 6 minutes after yours: outside the window of 5 minutes\r\n",
           "Clock offset (your minute minus your partners', the median): -2.0 min from 5 QSOs\r\n",
           "QSOs kept that no other log confirms:\r\n"
           "  QSO 6: 2026-12-19 1750 160 m PH QQ9Z         sent 6 AA       rcvd 1 ZZ  UNIQUE: no "
           "other "
           "log holds this call\r\n",
       })
    EXPECT_NE(a.find(part), std::string::npos) << part << "\n" << a;
  // The committee's report: the files passed over, the ranking, the clock
  // offsets (QQ1A: -6 from its NIL's near miss, -5, -2, 0 and +2 minutes
  // from its OK QSOs: the middle one), the check log apart.
  const std::string report = f.out("report.txt");
  for (const char* part :
       {"  notes.txt                not a Cabrillo log\r\n",
        "  sub                      passed over (not a file)\r\n",
        "  z.cbr                    no callsign\r\n",
        "     1. QQ3C         checked      36  scored      38  claimed -\r\n",
        "  QQ1A         1 of 11 (9.1 %)\r\n", "  QQ1A         -2.0 min from 5 QSOs\r\n",
        "  Check logs\r\n"
        "        QQ4D         checked       0  scored       0  claimed -\r\n",
        "Busted calls (the call logged, the right call, how often):\r\n"
        "  QQ2V         QQ2B         1\r\n"})
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
  // The logs are never written.
  for (const LogFile& log : handMadeContest())
    EXPECT_EQ(f.folder.read("LOGS/" + log.name), log.bytes) << log.name;
}

// A contest whose QQ1A's clock runs 7 minutes fast: QQ2B and QQ3C confirm
// each other, and every QSO of QQ1A's is 7 minutes off the other log's.
std::vector<LogFile> fastClockContest() {
  const std::string a = qso("1707", "QQ1A", "1", "AA", "QQ2B", "1", "BB") +
                        qso("1737", "QQ1A", "2", "AA", "QQ3C", "1", "CC") +
                        qso("1807", "QQ1A", "3", "AA", "QQ2B", "3", "BB") +
                        qso("1837", "QQ1A", "4", "AA", "QQ3C", "3", "CC") +
                        qso("1840", "QQ1A", "5", "AA", "QQ1A", "5", "AA");  // its own call
  const std::string b = qso("1700", "QQ2B", "1", "BB", "QQ1A", "1", "AA") +
                        qso("1715", "QQ2B", "2", "BB", "QQ3C", "2", "CC") +
                        qso("1800", "QQ2B", "3", "BB", "QQ1A", "3", "AA") +
                        qso("1845", "QQ2B", "4", "BB", "QQ3C", "4", "CC");
  const std::string c = qso("1730", "QQ3C", "1", "CC", "QQ1A", "2", "AA") +
                        qso("1716", "QQ3C", "2", "CC", "QQ2B", "2", "BB") +
                        qso("1830", "QQ3C", "3", "CC", "QQ1A", "4", "AA") +
                        qso("1845", "QQ3C", "4", "CC", "QQ2B", "4", "BB");
  return {{"a.cbr", cabrillo("CALLSIGN: QQ1A\r\nCATEGORY: SINGLE-OP\r\n", a)},
          {"b.cbr", cabrillo("CALLSIGN: QQ2B\r\nCATEGORY: SINGLE-OP\r\n", b)},
          {"c.cbr", cabrillo("CALLSIGN: QQ3C\r\nCATEGORY: SINGLE-OP\r\n", c)}};
}

TEST(Check, AClockSevenMinutesFast) {
  CheckFolder f(fastClockContest());
  ASSERT_EQ(f.folder.run({"--check", "LOGS", "OUT"}).exitCode, 0);
  const std::string qsos = f.out("qsos.csv");
  // Each of QQ1A's QSOs a NIL with its near miss 7 minutes before, and the
  // other way round; its own call a NIL of none.
  for (const char* line : {"QQ1A,1,160,PH,2026-12-19,1707,QQ2B,NIL,QQ2B,1,-7,OUTSIDE-WINDOW,",
                           "QQ1A,4,160,PH,2026-12-19,1837,QQ3C,NIL,QQ3C,3,-7,OUTSIDE-WINDOW,",
                           "QQ1A,5,160,PH,2026-12-19,1840,QQ1A,NIL,,,,OWN-CALL,",
                           "QQ2B,1,160,PH,2026-12-19,1700,QQ1A,NIL,QQ1A,1,7,OUTSIDE-WINDOW,",
                           "QQ3C,1,160,PH,2026-12-19,1730,QQ1A,NIL,QQ1A,2,7,OUTSIDE-WINDOW,",
                           "QQ2B,2,160,PH,2026-12-19,1715,QQ3C,OK,QQ3C,2,1,,"})
    EXPECT_NE(qsos.find(line), std::string::npos) << line << "\n" << qsos;
  const std::string a = f.out("stations/QQ1A.txt");
  for (const char* part :
       {"  NIL: not in the log of the station you logged\r\n"
        "  QQ2B's QSO 1 at 1700, 7 minutes before yours: outside the window of 5 minutes\r\n",
        "QSO 5: 2026-12-19 1840 160 m PH QQ1A         sent 5 AA       rcvd 5 AA\r\n"
        "  NIL: you logged your own call\r\n"
        "  Points: 12 claimed, 0 checked\r\n",
        "Clock offset (your minute minus your partners', the median): +7.0 min from 4 QSOs, more "
        "than the window of 5 minutes\r\n"})
    EXPECT_NE(a.find(part), std::string::npos) << part << "\n" << a;
  // QQ2B: its two OK QSOs at 0 and -1 and its two near misses at -7: -4.
  // QQ3C: +1, 0 and -7, -7: -3.5. Only QQ1A's stands on more than the window.
  const std::string report = f.out("report.txt");
  for (const char* part : {"  QQ1A         +7.0 min from 4 QSOs\r\n"
                           "  QQ2B         -4.0 min from 4 QSOs\r\n"
                           "  QQ3C         -3.5 min from 4 QSOs\r\n",
                           "Logs whose clock is off by more than the window of 5 minutes:\r\n"
                           "  QQ1A         +7.0 min from 4 QSOs\r\n\r\n"})
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
}

// The rows of the table `id` of `page`, each the texts of its cells (tags
// left out) joined by "|".
std::vector<std::string> tableRowsOf(const std::string& page, const std::string& id) {
  std::vector<std::string> rows;
  const std::size_t start = page.find("<table id=\"" + id + "\">");
  if (start == std::string::npos) return rows;
  const std::size_t end = page.find("</table>", start);
  for (std::size_t at = page.find("<tr", start); at < end; at = page.find("<tr", at + 1)) {
    const std::size_t close = page.find("</tr>", at);
    std::string cells;
    bool inTag = false, first = true;
    for (std::size_t i = page.find('>', at) + 1; i < close; ++i) {
      if (page[i] == '<') {
        inTag = true;
        if (page.compare(i, 3, "<td") == 0 || page.compare(i, 3, "<th") == 0) {
          if (!first) cells += "|";
          first = false;
        }
      } else if (page[i] == '>') {
        inTag = false;
      } else if (!inTag) {
        cells += page[i];
      }
    }
    for (std::size_t e; (e = cells.find("&#39;")) != std::string::npos;)
      cells = cells.substr(0, e) + "'" + cells.substr(e + 5);
    rows.push_back(cells);
  }
  return rows;
}

TEST(Check, TheResultsPage) {
  CheckFolder f(fastClockContest());
  const std::string d = "d.cbr";
  writeFile(f.folder.dir.file("LOGS/" + d),
            cabrillo("CALLSIGN: QQ4D\r\nCATEGORY: CHECKLOG\r\n",
                     qso("1700", "QQ4D", "1", "DD", "QQ2B", "1", "BB")));
  ASSERT_EQ(f.folder.run({"--check", "LOGS", "OUT"}).exitCode, 0);
  const std::string page = f.out("index.html");
  // No URL: every link relative, to a file of OUT that is there.
  std::string rest = page;
  rest.erase(rest.find("http://www.w3.org/1999/xhtml"), 28);
  EXPECT_EQ(rest.find("://"), std::string::npos);
  EXPECT_EQ(rest.find("<script"), std::string::npos);
  int links = 0;
  for (std::size_t at = 0; (at = page.find("href=\"", at)) != std::string::npos; at += 6) {
    const std::string target = page.substr(at + 6, page.find('"', at + 6) - at - 6);
    EXPECT_TRUE(fileExists(f.folder.dir.file("OUT/" + target))) << target;
    ++links;
  }
  EXPECT_EQ(links, 3 + 2 * 4);  // the three files, each station's page and report
  // The ranking: the rows of results.csv, by category and checked score, the
  // check log apart without a place.
  EXPECT_EQ(
      tableRowsOf(page, "ranking"),
      (std::vector<std::string>{
          "Place|Station|Category|Checked|Scored|Claimed|QSO's|OK|Report",
          "1|QQ2B|SINGLE-OP|14|28||4|50.00 %|report", "2|QQ3C|SINGLE-OP|14|28||4|50.00 %|report",
          "3|QQ1A|SINGLE-OP|0|40||5|0.00 %|report", "|QQ4D|CHECKLOG|0|0||1|0.00 %|report"}));
  const std::string results = f.out("results.csv");
  // QQ2B: 12 and 12 for its new regions, 2 and 2 for the same again; kept
  // its two OK QSOs, 12 and 2. QQ1A: 12, 12, 2, 2 and 12 for its own call.
  for (const char* line : {"QQ2B,SINGLE-OP,b.cbr,4,,28,14,", "QQ3C,SINGLE-OP,c.cbr,4,,28,14,",
                           "QQ1A,SINGLE-OP,a.cbr,5,,40,0,", "QQ4D,CHECKLOG,d.cbr,1,,0,0,"})
    EXPECT_NE(results.find(line), std::string::npos) << line << "\n" << results;
  EXPECT_EQ(tableRowsOf(page, "clocks"),
            (std::vector<std::string>{"Station|Offset minutes|QSO's|Beyond the window",
                                      "QQ1A|+7.00|4|yes", "QQ2B|-4.00|4|", "QQ3C|-3.50|4|"}));
  EXPECT_EQ(tableRowsOf(page, "totals")[1], "Logs|4");
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout " + f.folder.dir.file("OUT/index.html")).c_str()), 0);
  }
  // On a phone and on A4, as a station's page.
  const std::string problems = phoneAndPrintProblems(f.folder.dir.file("OUT/index.html"));
  if (problems.starts_with("skip: ")) GTEST_SKIP() << problems;
  EXPECT_EQ(problems, "");
}

TEST(Check, TheCategoryOfALog) {
  const struct {
    const char *header, *category;
  } cases[] = {
      {"CATEGORY: single-op\r\n", "SINGLE-OP"},
      {"CATEGORY:\r\nCATEGORY: single-op\r\n", "SINGLE-OP"},  // the first with a value
      {"CATEGORY: A\r\nCATEGORY: B\r\n", "A"},
      {"CATEGORY-OPERATOR: SINGLE-OP\r\nCATEGORY-ASSISTED:\r\nCATEGORY-POWER: low\r\n",
       "SINGLE-OP LOW"},
      {"CATEGORY-OPERATOR:  single   op \r\nCATEGORY-POWER:\tlow\x01high\r\n",
       "SINGLE OP LOW HIGH"},
      {"CATEGORY-POWER: LOW\r\nCATEGORY: MULTI\r\n", "MULTI"},
      {"CATEGORY:   \r\nCATEGORY-POWER: LOW\r\n", "LOW"},
      {"", ""},
  };
  for (const auto& k : cases) {
    CheckFolder f({{"a.cbr", cabrillo(std::string("CALLSIGN: QQ1A\r\n") + k.header,
                                      qso("1700", "QQ1A", "1", "AA", "QQ2B", "1", "BB"))}});
    ASSERT_EQ(f.folder.run({"--check", "LOGS", "OUT"}).exitCode, 0) << k.header;
    const std::string results = f.out("results.csv");
    const std::string second = results.substr(results.find("\r\n") + 2);
    EXPECT_EQ(csvFields(second.substr(0, second.find("\r\n")))[1], k.category) << k.header;
  }
}

TEST(Check, TheWindowsEdge) {
  // One minute wider: QQ1A's QSO 4 and QQ3C's QSO 2, 6 minutes apart, pair.
  CheckFolder f(handMadeContest());
  const RunResult r = f.folder.run({"--check", "--window=6", "LOGS", "OUT"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::string qsos = f.out("qsos.csv");
  EXPECT_NE(qsos.find("QQ1A,4,160,PH,2026-12-19,1740,QQ3C,OK,QQ3C,2,6,,2,2\r\n"), std::string::npos)
      << qsos;
  EXPECT_NE(qsos.find("QQ3C,2,160,PH,2026-12-19,1746,QQ1A,OK,QQ1A,4,-6,,2,2\r\n"),
            std::string::npos)
      << qsos;
  // One minute narrower: QSO 3 and QQ2B's QSO 2, 5 minutes apart, do not;
  // a window is read by its value, whatever its leading zeros.
  for (const char* narrower : {"--window=4", "--window=00004", "--window=0000000000004"}) {
    CheckFolder g(handMadeContest());
    ASSERT_EQ(g.folder.run({"--check", narrower, "LOGS", "OUT"}).exitCode, 0) << narrower;
    EXPECT_NE(g.out("qsos.csv")
                  .find("QQ1A,3,160,PH,2026-12-19,1735,QQ2B,NIL,QQ2B,2,5,OUTSIDE-WINDOW,2,0\r\n"),
              std::string::npos)
        << narrower;
  }
}

// Every file of OUT, by name.
std::vector<std::string> outputOf(const ContestFolder& f) {
  std::vector<std::string> bytes;
  for (const char* name :
       {"results.csv", "qsos.csv", "report.txt", "stations/QQ1A.txt", "stations/QQ2B.txt",
        "stations/QQ3C.txt", "stations/QQ4D.txt", "stations/QQ5E.txt"})
    bytes.push_back(f.read(std::string("OUT/") + name));
  return bytes;
}

TEST(Check, TheSameBytesWhateverTheOrderAndTheThreads) {
  std::vector<LogFile> logs = handMadeContest();
  CheckFolder first(logs);
  ASSERT_EQ(first.folder.run({"--check", "LOGS", "OUT"}).exitCode, 0);
  std::vector<LogFile> reversed(logs.rbegin(), logs.rend());
  CheckFolder second(reversed);
  ASSERT_EQ(second.folder.run({"--check", "LOGS", "OUT"}).exitCode, 0);
  EXPECT_EQ(outputOf(first.folder), outputOf(second.folder));
  // One thread, and as many threads as logs.
  for (const unsigned threads : {1u, 8u}) {
    CheckFolder f(logs);
    const RunResult r = runInChild(f.folder.dir.path, [threads] {
      qv::RunSetup setup;
      setup.console = qv::ConsoleKind::Plain;
      setup.threads = threads;
      const char* argv[] = {"quorvant", "--check", "LOGS", "OUT"};
      return qv::runProgram(4, argv, setup);
    });
    ASSERT_EQ(r.exitCode, 0) << threads;
    EXPECT_EQ(outputOf(f.folder), outputOf(first.folder)) << threads << " threads";
  }
}

TEST(Check, RefusedBeforeAnythingIsMade) {
  const std::string usage = "USAGE: QUORVANT --check [--window=N] <LOGS> <OUT>\n";
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::vector<LogFile> extra;  // more files in LOGS
    std::string console;
  } cases[] = {
      {"no folders", {"--check"}, {}, usage},
      {"one folder", {"--check", "LOGS"}, {}, usage},
      {"three words", {"--check", "LOGS", "OUT", "MORE"}, {}, usage},
      {"a window too wide", {"--check", "--window=1441", "LOGS", "OUT"}, {}, usage},
      {"a window of no number", {"--check", "--window=5m", "LOGS", "OUT"}, {}, usage},
      {"an empty window", {"--check", "--window=", "LOGS", "OUT"}, {}, usage},
      {"a window after the folders", {"--check", "LOGS", "OUT", "--window=5"}, {}, usage},
      {"a window of five digits too wide", {"--check", "--window=01441", "LOGS", "OUT"}, {}, usage},
      {"a window without its =", {"--check", "--window5", "LOGS", "OUT"}, {}, usage},
      {"a window and one folder", {"--check", "--window=5", "LOGS"}, {}, usage},
      {"an empty LOGS", {"--check", "", "OUT"}, {}, usage},
      {"an empty OUT", {"--check", "--window=5", "LOGS", ""}, {}, usage},
      {"no such folder", {"--check", "NOLOGS", "OUT"}, {}, "Folder NOLOGS not found!\n"},
      {"a folder that is a file", {"--check", "CTY.DAT", "OUT"}, {}, "Folder CTY.DAT not found!\n"},
      {"OUT there already",
       {"--check", "LOGS", "QUORVANT.INI"},
       {},
       "File QUORVANT.INI would be overwritten!\n"},
      {"OUT there in another case",
       {"--check", "LOGS", "quorvant.ini"},
       {},
       "File quorvant.ini would be overwritten!\n"},
      {"two logs of one station",
       {"--check", "LOGS", "OUT"},
       {{"f.cbr", cabrillo("CALLSIGN: QQ3C\r\n", "")}},
       "Logs c.cbr and f.cbr are both of QQ3C!\n"},
      {"two logs of one report name",
       {"--check", "LOGS", "OUT"},
       {{"f.cbr", cabrillo("CALLSIGN: QQ6F/P\r\n", "")},
        {"g.cbr", cabrillo("CALLSIGN: QQ6F_P\r\n", "")}},
       "Logs f.cbr and g.cbr give one report name!\n"},
  };
  for (const Case& c : cases) {
    std::vector<LogFile> logs = handMadeContest();
    logs.insert(logs.end(), c.extra.begin(), c.extra.end());
    CheckFolder f(logs);
    const std::vector<std::string> before = listDir(f.folder.dir.path);
    const RunResult r = f.folder.run(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.what;
    const std::string steps =
        c.console.starts_with("Logs ") ? std::string("Reading the logs ...\n") : std::string();
    EXPECT_EQ(r.console, kBanner + steps + c.console) << c.what;
    EXPECT_EQ(listDir(f.folder.dir.path), before) << c.what;
  }
  // No country file: found as a station run finds it.
  CheckFolder f(handMadeContest());
  std::remove(f.folder.dir.file("CTY.DAT").c_str());
  const RunResult r = f.folder.run({"--check", "LOGS", "OUT"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.console,
            kBanner +
                "File CTY.DAT not found!\n"
                "It is looked for in the current folder, then in the folders of PATH.\n");
  EXPECT_FALSE(fileExists(f.folder.dir.file("OUT")));
}

TEST(Check, AFullDiskLeavesNoOut) {
  for (const unsigned threads : {1u, 4u}) {
    for (const char* full : {"qsos.csv", "QQ3C.txt", "QQ3C.html", "report.txt"}) {
      CheckFolder f(handMadeContest());
      Faults faults;
      faults.fullFile = full;
      faults.writableBytes = 100;
      const RunResult r =
          runWithFaults(f.folder.dir.path, faults, {"--check", "LOGS", "OUT"}, threads);
      EXPECT_EQ(r.exitCode, 101) << full << ", " << threads;
      EXPECT_NE(r.out.find("Runtime error 101 at "), std::string::npos) << full << r.out;
      EXPECT_FALSE(fileExists(f.folder.dir.file("OUT"))) << full << ", " << threads;
    }
  }
}

TEST(Check, EachSignalInEachPhaseLeavesNoOut) {
  // A stop signal while the logs are read, while qsos.csv is written and
  // while the stations' pages are written, on one thread and on four: the
  // check stops with the signal's exit code and takes OUT away.
  const struct {
    const char* trigger;
    bool onRead;
  } phases[] = {{"b.cbr", true}, {"qsos.csv", false}, {"QQ2B.html", false}};
  const struct { int signal, exitCode; } signals[] = {{2, 255}, {15, 143}, {1, 129}};
  for (const unsigned threads : {1u, 4u}) {
    for (const auto& phase : phases) {
      for (const auto& s : signals) {
        CheckFolder f(handMadeContest());
        Faults faults;
        faults.trigger = phase.trigger;
        faults.onRead = phase.onRead;
        faults.then = Faults::Then::Signal;
        faults.signal = s.signal;
        const RunResult r =
            runWithFaults(f.folder.dir.path, faults, {"--check", "LOGS", "OUT"}, threads);
        const std::string what = std::string(phase.trigger) + ", signal " +
                                 std::to_string(s.signal) + ", " + std::to_string(threads);
        EXPECT_EQ(r.exitCode, s.exitCode) << what;
        EXPECT_EQ(r.console.find("^C\n") != std::string::npos, s.signal == 2) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_FALSE(fileExists(f.folder.dir.file("OUT"))) << what;
      }
    }
  }
}

TEST(Check, AFileThatTakesANameOfOutStays) {
  // Another puts a file into OUT under the name of a station's report while
  // the check writes the first station's: the check stops with error 5 when
  // it comes to that name, takes away what it made, and leaves that file,
  // and OUT with it.
  CheckFolder f(handMadeContest());
  const std::string theirs = f.folder.dir.file("OUT/stations/QQ3C.txt");
  Faults faults;
  faults.trigger = "QQ1A.txt";
  faults.then = Faults::Then::Call;
  faults.call = [&] { writeFile(theirs, "not the check's\n"); };
  const RunResult r = runWithFaults(f.folder.dir.path, faults, {"--check", "LOGS", "OUT"}, 1);
  EXPECT_EQ(r.exitCode, 5) << r.out;
  EXPECT_NE(r.out.find("Runtime error 005 at "), std::string::npos) << r.out;
  EXPECT_EQ(readFile(theirs), "not the check's\n");
  EXPECT_EQ(listDir(f.folder.dir.file("OUT")), std::vector<std::string>{"stations"});
  EXPECT_EQ(listDir(f.folder.dir.file("OUT/stations")), std::vector<std::string>{"QQ3C.txt"});
}

#ifndef _WIN32
// A contest of `stations` logs QQ0X, QQ1X, ..., each of `qsos` QSOs with
// the stations after it in turn.
std::vector<LogFile> roundRobinContest(int stations, int qsos) {
  std::vector<LogFile> logs;
  for (int s = 0; s < stations; ++s) {
    const std::string call = "QQ" + std::to_string(s) + "X";
    std::string lines;
    for (int i = 0; i < qsos; ++i) {
      char time[8];
      std::snprintf(time, sizeof time, "%02d%02d", 17 + i / 60 % 2, i % 60);
      lines += qso(time, call, std::to_string(i + 1), "AA",
                   "QQ" + std::to_string((s + i) % stations) + "X", "1", "AA");
    }
    logs.push_back({call + ".cbr", cabrillo("CALLSIGN: " + call + "\r\n", lines)});
  }
  return logs;
}

TEST(Check, AFifoInPlaceOfALogIsNeverWaitedOn) {
  // c.cbr, a plain file when LOGS was listed, is a FIFO without a writer by
  // the time it is opened: the check stops with error 5 at once, and OUT is
  // never made.
  CheckFolder f(handMadeContest());
  const std::string c = f.folder.dir.file("LOGS/c.cbr");
  Faults faults;
  faults.trigger = "b.cbr";
  faults.onRead = true;
  faults.then = Faults::Then::Call;
  faults.call = [&] {
    std::remove(c.c_str());
    ASSERT_EQ(::mkfifo(c.c_str(), 0600), 0);
  };
  const RunResult r = runWithFaults(f.folder.dir.path, faults, {"--check", "LOGS", "OUT"}, 1);
  EXPECT_EQ(r.exitCode, 5) << r.out;
  EXPECT_NE(r.out.find("Runtime error 005 at "), std::string::npos) << r.out;
  EXPECT_FALSE(fileExists(f.folder.dir.file("OUT")));
}

// The check of many logs on several threads, under address-space limits from
// one too small to judge the logs up to one it fits in: every run ends with
// error 203 and takes OUT with it, or ends as without a limit, never with a
// crash, whichever threads find no memory first.
TEST(Check, OutOfMemoryOnSeveralThreadsEndsIn203) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limits";
#endif
  const std::vector<LogFile> logs = roundRobinContest(24, 1000);
  int stopped = 0, done = 0;
  // Each helper's heap takes address space of its own: the limits are wide.
  for (const rlim_t mb : {40, 60, 80, 120, 160, 200, 240, 320, 480, 2048}) {
    CheckFolder f(logs);
    RunOptions o;
    o.beforeExec = [mb] {
      ::setenv("QUORVANT_THREADS", "8", 1);
      struct rlimit l = {mb << 20, mb << 20};
      ::setrlimit(RLIMIT_AS, &l);
    };
    const RunResult r = f.folder.run({"--check", "LOGS", "OUT"}, o);
    if (r.exitCode == 127 && r.out.empty()) continue;  // the loader found no room
    if (r.exitCode == 0) {
      ++done;
      continue;
    }
    ++stopped;
    EXPECT_EQ(r.exitCode, 203) << mb << " MB: " << r.out << r.console;
    EXPECT_NE(r.out.find("Runtime error 203 at "), std::string::npos) << mb << " MB: " << r.out;
    EXPECT_FALSE(fileExists(f.folder.dir.file("OUT"))) << mb << " MB";
  }
  EXPECT_GT(stopped, 0);
  EXPECT_GT(done, 0);
}

TEST(Check, InterruptLeavesNoOut) {
  // Enough logs for the check to take a while.
  const std::vector<LogFile> logs = roundRobinContest(200, 400);
  CheckFolder f(logs);
  RunOptions o;
  double waited = 0;
  o.whileRunning = [&](int pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    waited = interruptOnceThere(pid, f.folder.dir.file("LOGS"));
  };
  const RunResult r = f.folder.run({"--check", "LOGS", "OUT"}, o);
  if (r.exitCode == 0) GTEST_SKIP() << "the check ended before the interrupt came";
  EXPECT_EQ(r.exitCode, 255) << "after " << waited << " s";
  EXPECT_NE(r.console.find("^C\n"), std::string::npos);
  EXPECT_FALSE(fileExists(f.folder.dir.file("OUT")));
}
#else
QV_SKIPPED_TEST(Check, InterruptLeavesNoOut, "the interrupt is sent with kill, which is POSIX-only")
#endif  // _WIN32

}  // namespace
}  // namespace qvtest
