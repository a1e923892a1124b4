// The program's fast paths (the country file kept as a table, the work file
// answered from an index) against the plain ones (the country file read line
// by line for every QSO, the work file read again from its first line): on
// many generated logs both give the same reports, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "country/reference_country.h"
#include "log_generator.h"
#include "run/run.h"
#include "scoring/reference_work_file.h"
#include "test_support.h"

namespace qv {
namespace {

struct Reports {
  int exitCode;
  std::string summary, cabrillo;
};

// Runs the program in a folder of its own: the built program, or the
// program's code in a child that answers from plain readings of the files.
Reports runIn(const std::string& ini, const std::string& country, const std::string& log,
              bool plainPaths) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir.file("QUORVANT.INI"), ini);
  qvtest::writeFile(dir.file("CTY.DAT"), country);
  qvtest::writeFile(dir.file("GEN.LOG"), log);
  int code = 0;
  if (plainPaths) {
    code = qvtest::runInChild(dir.path, [] {
             RunSetup setup;
             setup.console = ConsoleKind::Plain;
             setup.countryAnswer = [](const ShortText& callsign) {
               return qvtest::lookupCountryByLines("cty.dat", callsign);
             };
             setup.workFileAnswer = qvtest::rescanWorkFile;
             const char* argv[] = {"quorvant", "GEN.LOG"};
             return runProgram(2, argv, setup);
           }).exitCode;
  } else {
    code = qvtest::runQuorvant(dir.path, {"GEN.LOG"}).exitCode;
  }
  return {code, qvtest::readFile(dir.file("QY2BB.sum")), qvtest::readFile(dir.file("QY2BB.cbr"))};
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

TEST(FastPaths, SameReportsAsThePlainReading) {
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
    const Reports fast = runIn(ini, country, log, false);
    const Reports plain = runIn(ini, country, log, true);
    ASSERT_EQ(fast.exitCode, 0) << v.what;
    ASSERT_EQ(plain.exitCode, 0) << v.what;
    EXPECT_EQ(fast.summary, plain.summary) << v.what;
    EXPECT_EQ(fast.cabrillo, plain.cabrillo) << v.what;
    // The logs are made so that every Remark comes up.
    if (v.allRemarks) {
      for (const char* remark :
           {"  CHK", "  TT", "  >15SKIP", "  <5MIN", "  <30MIN", "  2  10  12"}) {
        EXPECT_NE(fast.summary.find(remark), std::string::npos) << v.what << ": " << remark;
      }
    }
  }
}

}  // namespace
}  // namespace qv
