// The program's fast paths (the country file kept as a table, the work file
// answered from an index) against the plain ones (the country file read line
// by line for every QSO, the work file's lines read again for every question):
// on many generated logs every answer is the same, so the reports are too.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/line_file.h"
#include "country/country.h"
#include "country/reference_country.h"
#include "decode/dispatch.h"
#include "log_generator.h"
#include "reports/summary.h"
#include "scoring/judge.h"
#include "scoring/reference_work_file.h"
#include "scoring/work_file.h"
#include "settings/settings.h"
#include "test_support.h"

namespace qv {
namespace {

// Every line of `bytes`, as a read of the file gives them.
std::vector<ShortText> linesOf(const qvtest::TempDir& dir, const std::string& bytes) {
  qvtest::writeFile(dir.file("lines"), bytes);
  std::vector<ShortText> lines;
  const auto f = std::make_unique<LineFile>(systemFileSystem());
  bindName(*f, dir.file("lines"));
  openRead(*f);
  forEachLine(*f, [&](const ShortText& line) { lines.push_back(line); });
  return lines;
}

// The settings of `ini`, read as the run reads them.
Settings settingsOf(const qvtest::TempDir& dir, const std::string& ini) {
  Settings settings;
  for (const ShortText& line : linesOf(dir, ini))
    applySettingsLine(settings, line);
  return settings;
}

// `table` read from the country file `country`.
void readTable(const qvtest::TempDir& dir, const std::string& country, CountryTable& table) {
  qvtest::writeFile(dir.file("CTY.DAT"), country);
  readCountryFile(systemFileSystem(), dir.file("CTY.DAT"), table);
}

struct Differences {
  int qsos = 0;
  int countries = 0;         // callsigns whose country the table gives otherwise
  std::size_t workFile = 0;  // questions the work file's lines answer otherwise
};

// The scoring pass of `log` under `ini`, each answer of a fast path checked
// against the plain reading.
Differences scoreBothWays(const std::string& ini, const std::string& country,
                          const std::string& log) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir.file("$"), "");
  const Settings settings = settingsOf(dir, ini);
  const LineRules rules = lineRulesOf(settings, settings.mask);
  CountryTable table;
  readTable(dir, country, table);
  WorkFile workFile(systemFileSystem(), dir.file("$"));
  CountedQsos counted;
  RunTotals totals;
  std::vector<qvtest::WorkFileQuestion> questions;
  Differences d;
  for (const ShortText& line : linesOf(dir, log)) {
    dispatchLine(line, rules, [&](const QsoFields& q) {
      ++d.qsos;
      const ShortText prefix = lookupCountry(table, q.callsign);
      if (!(prefix ==
            qvtest::lookupCountryByLines(systemFileSystem(), dir.file("CTY.DAT"), q.callsign)))
        ++d.countries;
      bool asked = false;
      const qvtest::WorkFileQuestion question =
          qvtest::askLikeTheJudge(counted, q, prefix, totals, asked);
      if (asked) questions.push_back(question);
      const Verdict v = judgeQso(q, prefix, settings.category, totals, counted);
      if (v.band != 0) openWorkFile(workFile);
      if (!v.workFileLine.empty()) appendWorkFileLine(workFile, v.workFileLine.view());
    });
  }
  closeWorkFile(workFile);
  d.workFile = qvtest::answersTheLinesContradict(dir.file("$"), questions);
  return d;
}

struct Variant {
  const char* what;
  std::string mask;
  std::string extraSettings;
  int qsos;
  bool realCountryFile;
  // Whether the log is laid out so that every Remark can come up: with other
  // widths the work file's fixed columns no longer hold the keys.
  bool allRemarks;
};

TEST(FastPaths, SameAnswersAsThePlainReading) {
  const std::string real = qvtest::readFile(qvtest::realCountryFile());
  const std::string small = qvtest::readFile(qvtest::sourceDir() + "/examples/CTY.DAT");
  const std::string standard = "111222 333333333 44444 555 666666666666 77 888 99";
  const Variant variants[] = {
      {"standard layout", standard, "", 400, false, true},
      {"standard layout, real country file", standard, "", 300, true, true},
      {"narrow callsign and codes", "111 22 333333333 44444 666666666 7 9 555 888", "", 300, false,
       false},
      {"scattered columns", "11122233 33333334444 455566 66666666 667 78889 9", "", 300, false,
       true},
      // Every QSO has a band code outside the table: no band, all CHK.
      {"band code from other columns", "x111222 333333333 44444 555 666666666666 77 888 99", "",
       200, false, false},
      {"mask longer than the lines", standard + "  66 99 3333", "", 400, false, true},
      {"round codes", standard, "160-1-round= 4\r\n80-2-round=1\r\n", 300, false, false},
      {"check log", standard, "category=checklog single\r\n", 100, false, false},
      {"wide fields", "111222 333333333 44444 55555 6666666666666666 777 88888 999", "", 200, true,
       false},
  };
  std::uint32_t seed = 11;
  for (const Variant& v : variants) {
    qvbench::LogShape shape;
    shape.qsos = v.qsos;
    shape.seed = seed++;
    shape.mask = v.mask;
    shape.otherBands = 0.1;
    shape.bandChange = 0.1;
    shape.stormHours = 0.25;  // band hops and the 16-changes rule come up often
    shape.repeat = 0.15;
    shape.shortLine = 0.05;
    shape.unknownCall = 0.05;
    shape.longLines = true;
    const std::string& country = v.realCountryFile ? real : small;
    const std::string log = qvbench::generateLog(shape, qvbench::prefixesOfCountryFile(country));
    const std::string ini = "mycall=qy2bb\r\nmask=" + v.mask + "\r\n" + v.extraSettings;
    const Differences d = scoreBothWays(ini, country, log);
    EXPECT_GT(d.qsos, v.qsos / 2) << v.what;
    EXPECT_EQ(d.countries, 0) << v.what;
    EXPECT_EQ(d.workFile, 0u) << v.what;
    // The built program on the same folder: every Remark comes up.
    qvtest::TempDir dir;
    qvtest::writeFile(dir.file("QUORVANT.INI"), ini);
    qvtest::writeFile(dir.file("CTY.DAT"), country);
    qvtest::writeFile(dir.file("GEN.LOG"), log);
    ASSERT_EQ(qvtest::runQuorvant(dir.path, {"GEN.LOG"}).exitCode, 0) << v.what;
    const std::string summary = qvtest::readFile(dir.file("QY2BB.sum"));
    // The logs are made so that every Remark comes up.
    if (v.allRemarks) {
      for (const char* remark :
           {"  CHK", "  TT", "  >15SKIP", "  <5MIN", "  <30MIN", "  2  10  12"}) {
        EXPECT_NE(summary.find(remark), std::string::npos) << v.what << ": " << remark;
      }
    }
  }
}

// The scoring pass takes a long log in batches shared out over threads: its
// rows are those of judging the QSOs one by one, and its reports, page and
// console the same bytes whatever the threads.
TEST(FastPaths, ThePassInBatchesJudgesAsOneByOne) {
  const std::string country = qvtest::readFile(qvtest::realCountryFile());
  qvbench::LogShape shape;
  shape.qsos = 10000;  // pieces of the joined log, and a page made in parts
  shape.seed = 29;
  shape.bandChange = 0.1;
  shape.stormHours = 0.25;
  shape.repeat = 0.15;
  shape.unknownCall = 0.05;
  shape.shortLine = 0.05;  // QSOs without a time, whose hour is empty
  const std::string log = qvbench::generateLog(shape, qvbench::prefixesOfCountryFile(country));
  const std::string ini = "mycall=qy2bb\r\nmask=" + shape.mask + "\r\npage=yes\r\n";

  // The rows of the QSOs judged one by one.
  std::string rows;
  {
    qvtest::TempDir dir;
    const Settings settings = settingsOf(dir, ini);
    const LineRules rules = lineRulesOf(settings, settings.mask);
    CountryTable table;
    readTable(dir, country, table);
    CountedQsos counted;
    RunTotals totals;
    for (const ShortText& line : linesOf(dir, log)) {
      dispatchLine(line, rules, [&](const QsoFields& q) {
        const ShortText prefix = lookupCountry(table, q.callsign);
        appendSummaryRowText(rows, q, judgeQso(q, prefix, settings.category, totals, counted));
      });
    }
  }
  ASSERT_GT(rows.size(), 1000u);

  std::string first[4];
  for (const char* threads : {"1", "3", "8"}) {
    qvtest::setEnvironment("QUORVANT_THREADS", std::string(threads));
    qvtest::TempDir dir;
    qvtest::writeFile(dir.file("QUORVANT.INI"), ini);
    qvtest::writeFile(dir.file("CTY.DAT"), country);
    qvtest::writeFile(dir.file("GEN.LOG"), log);
    const qvtest::RunResult r = qvtest::runQuorvant(dir.path, {"GEN.LOG"});
    qvtest::setEnvironment("QUORVANT_THREADS", std::nullopt);
    ASSERT_EQ(r.exitCode, 0) << threads << " threads: " << r.console;
    const std::string made[4] = {qvtest::readFile(dir.file("QY2BB.sum")),
                                 qvtest::readFile(dir.file("QY2BB.cbr")),
                                 qvtest::readFile(dir.file("QY2BB.html")), r.console};
    // The rows follow the summary's four header lines.
    std::size_t header = 0;
    for (int line = 0; line < 4; ++line)
      header = made[0].find("\r\n", header) + 2;
    EXPECT_TRUE(made[0].substr(header, rows.size()) == rows)
        << threads << " threads, "
        << qvtest::firstDifference(made[0].substr(header, rows.size()), rows);
    EXPECT_EQ(made[0].substr(header + rows.size(), 2), "\r\n") << threads << " threads";
    for (int i = 0; i < 4; ++i) {
      if (first[i].empty()) first[i] = made[i];
      EXPECT_TRUE(made[i] == first[i]) << "report " << i << " with " << threads << " threads, "
                                       << qvtest::firstDifference(made[i], first[i]);
    }
  }
}

}  // namespace
}  // namespace qv
