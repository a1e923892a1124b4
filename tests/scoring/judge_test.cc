// The contest rules, scenario by scenario: each QSO of a scenario is judged in
// turn and its points and Remark compared, as "qso region sum remark".
#include "scoring/judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/summary.h"
#include "scoring/minute_stamp.h"
#include "scoring/run_totals.h"
#include "scoring/work_file_line.h"

namespace qv {
namespace {

struct Qso {
  const char* time;
  int band;
  const char* callsign;
  const char* mode = "PH";
  const char* rxCode = "ZP";
  const char* rxNumber = "001";
  const char* prefix = "SP";
  const char* date = "2026-12-19";
};

constexpr int k160 = kBand160;
constexpr int k80 = kBand80;

// The judge as the scoring pass calls it: each verdict's summary row and
// line of "$" kept as the pass writes them.
struct Scenario {
  RunTotals totals;
  CountedQsos counted;
  std::string workLines, rows;
  std::vector<std::string> judge(const std::vector<Qso>& qsos, const char* category = "") {
    std::vector<std::string> results;
    for (const Qso& qso : qsos) {
      QsoFields q;
      q.dateTime = std::string(qso.date) + " " + qso.time;
      q.band = qso.band;
      // The callsign columns of the mask are 12 wide, as the work file expects.
      std::string callsign = qso.callsign;
      if (callsign.size() < 12) callsign.resize(12, ' ');
      q.callsign = callsign;
      q.txCode = "KV";
      q.txNumber = "001";
      q.rxCode = qso.rxCode;
      q.rxNumber = qso.rxNumber;
      q.mode = qso.mode;
      const Verdict v = judgeQso(q, qso.prefix, category, totals, counted);
      if (!v.workFileLine.empty()) workLines += std::string(v.workFileLine.view()) + "\r\n";
      appendSummaryRowText(rows, q, v);
      const std::string_view remark = remarkText(v.remark).view();
      results.push_back(std::to_string(v.qsoPoints) + " " + std::to_string(v.regionPoints) + " " +
                        std::to_string(v.pointsSum) +
                        (remark.empty() ? std::string() : std::string(" ").append(remark)));
    }
    return results;
  }
};

using Results = std::vector<std::string>;

TEST(Judge, FirstQsoThenSameRegion) {
  Scenario s;
  EXPECT_EQ(s.judge({{"1700", k160, "SP1AAA"},
                     {"1710", k160, "SP2BBB"},
                     {"1720", k160, "SP3CCC", "PH", "WA"}}),
            (Results{"2 10 12", "2 0 2", "2 10 12"}));
  const RunTotals& t = s.totals;
  EXPECT_EQ(t.qsosPerBand[0], 3u);
  EXPECT_EQ(t.pointsPerBand[0], 26u);
  EXPECT_EQ(t.newRegionsPerBand[0], 2u);
  EXPECT_EQ(t.score, 26);
  EXPECT_EQ(t.rowsDone, 3u);
  EXPECT_EQ(t.bandChangesInHour, 0u);
  EXPECT_EQ(t.bandEntryStamp[0], minuteStampOf("2026-12-19 1700"));
}

TEST(Judge, RepeatsWithin30MinutesOfACountedQso) {
  Scenario s;
  EXPECT_EQ(s.judge({
                {"1730", k160, "SP1AAA"},        // counts
                {"1759", k160, "SP1AAA"},        // 29 minutes on
                {"1800", k160, "SP1AAA"},        // 30 minutes on: counts, its region known
                {"1840", k160, "SP2BBB"},        // counts
                {"1811", k160, "SP2BBB"},        // 29 minutes before a counted QSO
                {"1812", k160, "SP2BBB", "CW"},  // another mode is no repeat (but TT)
                {"1813", k160, "SP2BBB", "RY"},  // another mode counts
                {"2105", k160, "SP1AAA", "CW"},  // counts in period 3
                {"1700", k160, "SP9ZZZ", "CW"},  // not counted ...
                {"1705", k160, "SP9ZZZ"},        // ... so this is no repeat
            }),
            (Results{"2 10 12", "0 0 0 <30MIN", "2 0 2", "2 0 2", "0 0 0 <30MIN", "0 0 0 TT",
                     "2 10 12", "2 10 12", "0 0 0 TT", "2 0 2"}));
}

TEST(Judge, BandHopsWithin5Minutes) {
  Scenario s;
  EXPECT_EQ(s.judge({{"1700", k160, "SP1AAA"},
                     {"1703", k80, "SP2BBB"},
                     {"1704", k80, "SP3CCC"},
                     {"1705", k80, "SP4DDD"},
                     {"1706", k160, "SP5EEE"}}),
            (Results{"2 10 12", "0 0 0 <5MIN", "0 0 0 <5MIN", "2 10 12", "0 0 0 <5MIN"}));
}

TEST(Judge, SixteenBandChangesWithinAnHour) {
  Scenario s;
  std::vector<Qso> storm;
  std::vector<std::string> calls;
  for (int i = 0; i < 17; ++i)
    calls.push_back("DL" + std::to_string(i) + "ABC");
  for (int i = 0; i < 17; ++i) {
    static char times[17][5];
    std::snprintf(times[i], sizeof times[i], "18%02d", i * 3);
    storm.push_back({times[i], i % 2 == 0 ? k160 : k80, calls[i].c_str(), "RY"});
  }
  storm.push_back({"1855", k160, "SP1AAA", "RY"});  // no change, still after the 16th
  storm.push_back({"1856", k160, "SP2AAA", "CW"});  // wrong mode outranks
  storm.push_back({"1905", k80, "SP3AAA", "RY"});   // a new hour starts the count again
  storm.push_back({"1907", k160, "SP4AAA", "RY", "WA", "001", "SP", "2026-12-19"});
  Results expected{"2 10 12"};
  for (int i = 1; i < 16; ++i)
    expected.push_back("0 0 0 <5MIN");
  expected.push_back("0 0 0 >15SKIP");
  expected.push_back("0 0 0 >15SKIP");
  expected.push_back("0 0 0 TT");
  expected.push_back("2 10 12");
  expected.push_back("0 0 0 <5MIN");
  EXPECT_EQ(s.judge(storm), expected);
  EXPECT_EQ(s.totals.bandChangesInHour, 1u);
}

TEST(Judge, SameHourOnAnotherDateContinuesTheCount) {
  Scenario s;
  std::vector<Qso> qsos;
  static std::string calls[16];
  for (int i = 0; i < 16; ++i) {
    calls[i] = "SP" + std::to_string(i) + "AAA";
    // The two bands on alternating days, a day apart: no hop, but one band
    // change each time within the hour text 18.
    static char times[16][5];
    std::snprintf(times[i], sizeof times[i], "18%02d", (i / 2) * 7);
    qsos.push_back({times[i], i % 2 == 0 ? k160 : k80, calls[i].c_str(), "RY", "ZP", "001", "SP",
                    i % 2 == 0 ? "2026-12-19" : "2026-12-20"});
  }
  const Results r = s.judge(qsos);
  EXPECT_EQ(s.totals.bandChangesInHour, 15u);
  EXPECT_EQ(r.back(), "2 0 2");
  EXPECT_EQ(s.judge({{"1855", k160, "SP2AAA", "RY", "ZP", "001", "SP", "2026-12-21"}}),
            (Results{"0 0 0 >15SKIP"}));
}

TEST(Judge, RemarkPriorities) {
  Scenario s;
  EXPECT_EQ(s.judge({{"1700", k160, "SP1AAA"},
                     {"1710", k80, "SP2BBB"},
                     {"1712", k160, "SP1AAA"}}),  // repeat and hop: the hop shows
            (Results{"2 10 12", "2 10 12", "0 0 0 <5MIN"}));
  Scenario checklog;
  EXPECT_EQ(checklog.judge({{"1700", k160, "SP1AAA"}, {"1900", k160, "SP1AAA", "CW"}},
                           "SINGLE-OP CHECKLOG"),
            (Results{"0 0 0 CHK", "0 0 0 CHK"}));
  EXPECT_EQ(checklog.totals.score, 0);
}

TEST(Judge, PeriodsAndModes) {
  Scenario s;
  EXPECT_EQ(s.judge({{"1700", k160, "SP1AAA", "PH"},
                     {"1900", k160, "SP2AAA", "PH"},
                     {"2000", k160, "SP3AAA", "CW"},
                     {"2059", k160, "SP4AAA", "RY"},
                     {"2100", k160, "SP5AAA", "CW"},
                     {"2200", k160, "SP6AAA", "PH"},
                     {"1659", k160, "SP7AAA", "RY"},
                     {"2300", k160, "SP8AAA", "CW"},
                     {"0000", k160, "SP9AAA", "CW"}}),
            (Results{"2 10 12", "0 0 0 TT", "0 0 0 TT", "2 10 12", "2 10 12", "0 0 0 TT",
                     "0 0 0 TT", "0 0 0 TT", "0 0 0 TT"}));
}

TEST(Judge, ExchangeAndCountry) {
  Scenario s;
  EXPECT_EQ(s.judge({
                {"1700", k160, "UR5ZZ", "PH", "KV", "001", "UR"},
                {"1710", k160, "UR6ZZ", "PH", "XX", "001", "UR"},
                {"1720", k160, "UR7ZZ", "PH", "KV", "", "UR"},
                {"1730", k160, "QQ1ZZ", "PH", "KV", "001", "????"},
                {"1740", k160, "SP1AA", "PH", "", "001", "SP"},
                {"1750", k160, "SP2AA", "PH", "XX", "   ", "SP"},    // blanks are characters
                {"1800", k160, "XUR1A", "PH", "XX", "001", "XURY"},  // holds "UR"
                {"1810", k160, "X1", "PH", "XX", "001", "ABCDEFG"},
                {"1820", k160, "X2", "PH", "XX", "001", "ABCDXYZ"},  // cut: same as ABCD...
            }),
            (Results{"2 10 12", "0 0 0 CHK", "0 0 0 CHK", "0 0 0 CHK", "0 0 0 CHK", "2 10 12",
                     "0 0 0 CHK", "2 10 12", "2 0 2"}));
}

TEST(Judge, WorkFileLinesAndNoBand) {
  Scenario s;
  EXPECT_EQ(s.judge({{"1700", k160, "SP1AAA      ", "PH", "ZP", "001", "SP"},
                     {"1710", 0, "SP2AAA      "},
                     {"1720", k160, "SP3AAA      ", "RY", "WA", "001", "ABCDEF"}}),
            (Results{"2 10 12", "0 0 0 CHK", "2 10 12"}));
  // The QSO of no band left the band bookkeeping alone.
  EXPECT_EQ(s.totals.lastBand, 1);
  EXPECT_EQ(s.totals.rowsDone, 3u);
  EXPECT_EQ(s.workLines,
            "160PHSP1AAA      1ZPSP  2026-12-19 1700\r\n"
            "160RYSP3AAA      1WAABCD2026-12-19 1720\r\n");
  EXPECT_EQ(s.rows,
            "  160 1700 SP1AAA       KV001 ZP001   2  10  12  \r\n"
            "      1710 SP2AAA       KV001 ZP001   0   0   0  CHK\r\n"
            "  160 1720 SP3AAA       KV001 WA001   2  10  12  \r\n");
}

// A counted QSO's line of "$" read back as the counted QSOs read it: its
// repeat key, its region key and its date and time are the judge's, whatever
// the width of its fields.
TEST(Judge, WorkFileLineReadBackGivesItsKeys) {
  const struct {
    const char *callsign, *mode, *rxCode, *prefix;
  } cases[] = {
      {"SP1AAA      ", "PH", "ZP", "SP  "},  // the columns as the mask gives them
      {"UR5ZZ       ", "CW", "KV", "UR  "},
      {"SP1AAA", "PH", "ZP", "SP  "},           // a callsign narrower than its columns
      {"SP1AAA/QRP   ", "SSB", "ZPX", "SP  "},  // fields wider than theirs
  };
  for (const auto& k : cases) {
    QsoFields q;
    q.dateTime = "2026-12-19 1705";
    q.band = k160;
    q.callsign = k.callsign;
    q.mode = k.mode;
    q.rxCode = k.rxCode;
    q.rxNumber = "001";
    const QsoJudging j = judgingOf(q, k.prefix, "");
    const ShortText& line = j.workFileLine;
    ASSERT_FALSE(line.empty()) << k.callsign;
    const std::string written(line.view());
    EXPECT_EQ(written.substr(0, j.keys.repeatKey.view().size()),
              std::string(j.keys.repeatKey.view()))
        << k.callsign;
    // The columns as read back: with the mask's widths they are the keys.
    if (std::string_view(k.callsign).size() == 12 && std::string_view(k.mode).size() == 2 &&
        std::string_view(k.rxCode).size() == 2) {
      EXPECT_EQ(repeatKeyOfLine(line), j.keys.repeatKey.view()) << k.callsign;
      EXPECT_EQ(std::string(regionFrontOfLine(line)) + std::string(regionBackOfLine(line)),
                std::string(j.keys.regionKey.view()))
          << k.callsign;
      EXPECT_EQ(whenOfLine(line), "2026-12-19 1705") << k.callsign;
    } else {
      // Moved columns: the keys read back differ from the judge's, which is
      // why such a QSO's repeat finds no line.
      EXPECT_NE(repeatKeyOfLine(line), j.keys.repeatKey.view()) << k.callsign;
    }
  }
}

}  // namespace
}  // namespace qv
