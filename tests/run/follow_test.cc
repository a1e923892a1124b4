// A followed night: the live table of the page and the console's status
// line, worked out from the contest's rules for small nights, and the
// follow itself against fresh station runs as a log grows.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "e2e/contest_folder.h"
#include "run/run.h"
#include "test_support.h"

namespace {

using qvtest::ContestFolder;
using Rows = std::vector<std::pair<std::string, std::string>>;

// A QSO line in the usual DOS layout, of 19 December 2026.
std::string qso(const char* band, const char* mode, const char* time, int nr, const char* call,
                int rcv, const char* rx) {
  char line[96];
  std::snprintf(line, sizeof line, "%3s%-3s 19-Dec-26 %-5s %3d %-12s KV %3d %s\r\n", band, mode,
                time, nr, call, rcv, rx);
  return line;
}

const std::string kSettings = "mycall=QY2BB\r\npage=yes\r\nmask=" + qvtest::kUsualMask + "\r\n";

// The rows of the page's live table, header and value.
Rows liveRows(const std::string& page) {
  Rows rows;
  const std::size_t at = page.find("<table id=\"live\">");
  if (at == std::string::npos) return {{"no live table", ""}};
  const std::string table = page.substr(at, page.find("</table>", at) - at);
  static const std::regex kRow("<tr[^>]*><th>([^<]*)</th><td>([^<]*)</td></tr>");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), kRow);
       it != std::sregex_iterator(); ++it)
    rows.emplace_back((*it)[1], (*it)[2]);
  return rows;
}

// One run of a followed night in a fresh folder on the log.
struct LiveRun {
  qvtest::RunResult result;
  std::string page, status;
};
LiveRun liveRunOf(const std::string& log) {
  ContestFolder f(kSettings, ContestFolder::exampleFile("CTY.DAT"));
  f.put("NIGHT.LOG", log);
  LiveRun r;
  r.result = qvtest::runInChild(f.dir.path, [] {
    const char* argv[] = {"quorvant", "NIGHT.LOG"};
    qv::RunSetup setup;
    setup.console = qv::ConsoleKind::Plain;
    const qv::StationRun ran = qv::runStation(2, argv, setup, true);
    // The status line the follow would write, handed back beside the reports.
    qvtest::writeFile("status.txt", ran.status);
    return ran.exitCode;
  });
  r.page = f.read("QY2BB.html");
  r.status = f.read("status.txt");
  return r;
}

// Fills the common rows of a table: the claimed score, the counted QSOs.
Rows head(const std::string& at, int score, int counted, int judged) {
  return {{"Live at", "2026-12-19 " + at},
          {"Claimed score", std::to_string(score)},
          {"Counted QSO&#39;s", std::to_string(counted) + " of " + std::to_string(judged)}};
}
Rows operator+(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LiveTable, AMoveOntoAnotherBandIsFreeAgainFiveMinutesOn) {
  // 160 m entered at 16:58 (outside the periods), 80 m at 17:03: five
  // minutes from the move onto 160 m, so both 80 m QSOs count.
  const LiveRun r = liveRunOf(qso("160", "SSB", "16:58", 1, "UR5ZZ", 1, "ZP") +
                              qso("80", "SSB", "17:03", 2, "DL1ABC", 7, "NW") +
                              qso("80", "SSB", "17:05", 3, "UT7AA", 12, "ZP"));
  ASSERT_EQ(r.result.exitCode, 0) << r.result.console;
  // The first QSO of hour 17 starts the hour's count of band changes again.
  const Rows expected = head("17:05", 24, 2, 3) + Rows{
                                                      {"Counted in the last 10 minutes", "2"},
                                                      {"Counted in the last 60 minutes", "2"},
                                                      {"Band", "80 m"},
                                                      {"Band changes this hour", "0 of 15"},
                                                      {"Next band change free at", "17:08"},
                                                      {"Period", "1 (PH) until 18:59"},
                                                      {"UT7AA", "PH counts again from 17:35"},
                                                      {"DL1ABC", "PH counts again from 17:33"},
                                                  };
  EXPECT_EQ(liveRows(r.page), expected);
  EXPECT_NE(r.page.find("<meta http-equiv=\"refresh\" content=\"30\"/>\n<title>"),
            std::string::npos);
  EXPECT_EQ(r.status,
            "Live: 24 from 2 of 3 QSO's; band changes this hour 0 of 15; next band change "
            "free at 17:08.");
}

TEST(LiveTable, TheHoursFifteenthAndSixteenthBandChange) {
  // A QSO a minute from 17:00, each on the other band: the k-th QSO after
  // the first is the hour's k-th band change.
  for (const int changes : {15, 16}) {
    std::string log;
    char time[16];
    for (int i = 0; i <= changes; ++i) {
      std::snprintf(time, sizeof time, "17:%02d", i);
      log += qso(i % 2 == 0 ? "160" : "80", "SSB", time, i + 1, "UR5ZZ", i + 1, "ZP");
    }
    const LiveRun r = liveRunOf(log);
    ASSERT_EQ(r.result.exitCode, 0) << r.result.console;
    const Rows rows = liveRows(r.page);
    ASSERT_GE(rows.size(), 7u) << r.page;
    EXPECT_EQ(rows[6], (std::pair<std::string, std::string>{"Band changes this hour",
                                                            std::to_string(changes) + " of 15"}));
    // The last move was at 17:15 or 17:16.
    EXPECT_EQ(rows[7].second, changes == 15 ? "17:20" : "17:21");
    EXPECT_EQ(rows[5].second, changes == 15 ? "80 m" : "160 m");
  }
}

TEST(LiveTable, ARepeatCountsThirtyMinutesAfterTheLastCountedOne) {
  const LiveRun r = liveRunOf(qso("160", "SSB", "17:00", 1, "UR5ZZ", 1, "ZP") +
                              qso("160", "SSB", "17:29", 2, "UR5ZZ", 2, "ZP") +
                              qso("160", "SSB", "17:30", 3, "UR5ZZ", 3, "ZP"));
  ASSERT_EQ(r.result.exitCode, 0) << r.result.console;
  // 17:29 is a repeat (<30MIN), 17:30 counts again (2 points, no new region);
  // 17:00 lies 30 minutes back and is no longer listed.
  const Rows expected = head("17:30", 14, 2, 3) + Rows{
                                                      {"Counted in the last 10 minutes", "1"},
                                                      {"Counted in the last 60 minutes", "2"},
                                                      {"Band", "160 m"},
                                                      {"Band changes this hour", "0 of 15"},
                                                      {"Next band change free at", "17:05"},
                                                      {"Period", "1 (PH) until 18:59"},
                                                      {"UR5ZZ", "PH counts again from 18:00"},
                                                  };
  EXPECT_EQ(liveRows(r.page), expected);
}

TEST(LiveTable, TheLastQsoOfTheNightGivesThePeriodEvenOutOfOrder) {
  // The latest minute is 19:10 in period 2, although a QSO of 17:40 comes
  // after it in the log; the period ends at 20:59.
  const LiveRun r = liveRunOf(qso("80", "CW", "19:10", 1, "OK1XYZ", 2, "PR") +
                              qso("80", "SSB", "17:40", 2, "DL1ABC", 7, "NW"));
  ASSERT_EQ(r.result.exitCode, 0) << r.result.console;
  const Rows rows = liveRows(r.page);
  ASSERT_GE(rows.size(), 9u) << r.page;
  EXPECT_EQ(rows[0].second, "2026-12-19 19:10");
  EXPECT_EQ(rows[8].second, "2 (other modes) until 20:59");
  // The 17:40 QSO counts but lies more than an hour back.
  EXPECT_EQ(rows[3].second, "0");
  EXPECT_EQ(rows[4].second, "0");
}

TEST(LiveTable, ANightWithoutAValidTimeHasNoRowsAndNoStatusLine) {
  const LiveRun r = liveRunOf(qso("160", "SSB", "1x:00", 1, "UR5ZZ", 1, "ZP") +
                              qso("160", "SSB", "25:00", 2, "UT7AA", 12, "ZP"));
  ASSERT_EQ(r.result.exitCode, 0) << r.result.console;
  EXPECT_NE(r.page.find("<body>\n<table id=\"live\">\n</table>\n<h1>"), std::string::npos)
      << r.page;
  EXPECT_EQ(r.status, "");
}

}  // namespace
