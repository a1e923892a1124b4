// The scoring pass on its own, over a joined log in files that live in
// memory: on one thread and on several, its summary rows, its "$", its
// Cabrillo lines and its notes are those of judging the QSOs one by one.
#include "run/scoring_pass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/line_file.h"
#include "base/stops.h"
#include "fake_file_system.h"
#include "log_generator.h"
#include "reports/cabrillo.h"
#include "scoring/judge.h"
#include "test_support.h"

namespace qv {
namespace {

struct OneByOne {
  std::string rows, workFile, cabrillo;
  std::uint32_t qsos = 0;
  std::uint32_t notes[kNoteKinds] = {};
};

// The QSOs of `log` judged one by one, as the plain loop over its lines does.
OneByOne judgedOneByOne(const FileSystem& fs, const Settings& settings, const LineRules& rules,
                        const std::string& joinedName) {
  CountryTable table;
  readCountryFile(fs, "CTY.DAT", table);
  CountedQsos counted;
  RunTotals totals;
  OneByOne o;
  const auto f = std::make_unique<LineFile>(fs);
  bindName(*f, joinedName);
  openRead(*f);
  forEachLine(*f, [&](const ShortText& line) {
    dispatchLine(line, rules, [&](const QsoFields& q) {
      const Verdict v =
          judgeQso(q, lookupCountry(table, q.callsign), settings.category, totals, counted);
      ++o.qsos;
      const bool kinds[kNoteKinds] = {v.notes.date, v.notes.time, v.notes.mode, v.notes.band,
                                      v.notes.sentNumber};
      for (int k = 0; k < kNoteKinds; ++k)
        o.notes[k] += kinds[k] ? 1 : 0;
      appendSummaryRowText(o.rows, q, v);
      if (!v.workFileLine.empty()) o.workFile += std::string(v.workFileLine.view()) + "\r\n";
      appendQsoLine(o.cabrillo, q, settings.myCall);
    });
  });
  return o;
}

void passAsOneByOne(const std::string& myCall) {
  const std::string country = qvtest::readFile(qvtest::realCountryFile());
  qvbench::LogShape shape;
  shape.qsos = 6000;  // several pieces of the joined log
  shape.seed = 41;
  shape.bandChange = 0.1;
  shape.stormHours = 0.25;
  shape.repeat = 0.15;
  shape.unknownCall = 0.05;
  shape.shortLine = 0.05;
  const std::string log = qvbench::generateLog(shape, qvbench::prefixesOfCountryFile(country));
  Settings settings;
  settings.myCall = ShortText(myCall);
  settings.mask = ShortText(shape.mask);
  const LineRules rules = lineRulesOf(settings, settings.mask);

  qvtest::MemoryFiles files;
  files.put("CTY.DAT", country);
  files.put("common.log", log);
  const FileSystem fs = qvtest::memoryFileSystem(files);
  const OneByOne expected = judgedOneByOne(fs, settings, rules, "common.log");
  ASSERT_GT(expected.workFile.size(), 1000u);

  for (const unsigned threads : {1u, 4u}) {
    files.files.erase("$");
    // The rows are appended to the summary's head, which the run writes first.
    files.put("rows", "");
    const auto made = std::make_unique<PassOutputs>(fs, PathName("$"));
    LineFile madeFile(fs);
    bindName(madeFile, "$");
    createNew(madeFile, made->workFile.made);
    closeFile(madeFile);
    made->rows.name = PathName("rows");
    const PassInputs in{settings, rules, PathName("CTY.DAT"), true, threads};
    const auto input = std::make_unique<LineFile>(fs);
    bindName(*input, "common.log");
    openRead(*input);
    runScoringPass(fs, in, *made, *input);

    EXPECT_EQ(made->totals.rowsDone, expected.qsos) << threads;
    EXPECT_EQ(files.files["rows"].bytes, expected.rows) << threads;
    EXPECT_EQ(files.files["$"].bytes, expected.workFile) << threads;
    std::string cabrillo;
    for (const std::string_view lines : made->cabrillo.lines)
      cabrillo += lines;
    EXPECT_FALSE(made->cabrillo.full);
    EXPECT_EQ(made->cabrillo.kept, expected.qsos);
    EXPECT_EQ(cabrillo, expected.cabrillo) << threads;
    for (int k = 0; k < kNoteKinds; ++k)
      EXPECT_EQ(made->notes[k].count, expected.notes[k]) << kNoteTexts[k] << ", " << threads;
    // The generated night has other bands and modes to warn of.
    EXPECT_GT(expected.notes[kBandNote], 0u);
    EXPECT_GT(expected.notes[kModeNote], 0u);
  }
}

TEST(ScoringPass, WithoutTheRunAsOneByOne) {
  // A file operation that fails stops with its place.
  try {
    passAsOneByOne("QY2BB       ");
    // A call so long that the Cabrillo lines outgrow the room a slice's QSO
    // lines give them, and spill.
    passAsOneByOne("QY2BB/" + std::string(150, 'P'));
  } catch (const RunStop& s) {
    FAIL() << "stopped with " << s.exitCode << " at " << s.sourceFile << ":" << s.sourceLine;
  }
}

}  // namespace
}  // namespace qv
