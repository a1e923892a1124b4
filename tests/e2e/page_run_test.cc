// The station page as a run writes it: asked for by "page=yes", named as the
// other reports, written after the Cabrillo log, a report the run never
// reads, and gone again when the run stops while writing it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/contest_folder.h"
#include "e2e/expected.h"
#include "fake_file_system.h"
#include "run/run.h"
#include "test_support.h"

namespace qvtest {
namespace {

// The example's folder, with more settings (its own ask for the page).
struct Example : ContestFolder {
  explicit Example(const std::string& moreSettings)
      : ContestFolder(ContestFolder::exampleFile("QUORVANT.INI") + moreSettings,
                      ContestFolder::exampleFile("CTY.DAT")) {
    put("QY2BB.LOG", ContestFolder::exampleFile("QY2BB.LOG"));
  }
};

const std::string kExampleConsole =
    kBanner +
    "15 QSO's done.\n"
    "Band other than 160 m and 80 m in 1 QSO's, the first in line 11 of QY2BB.LOG.\n";

TEST(PageRun, AskedForByPageYes) {
  const Example without("page=no\r\n");
  ASSERT_EQ(without.run({"QY2BB.LOG"}).exitCode, 0);
  struct Case {
    std::string settings;
    bool page;
  } cases[] = {
      {"", true},  // the example as it comes
      {"page=yes\r\n", true},
      {"page=no\r\npage=yes\r\n", true},
      {"page=yes\r\npage=no\r\n", false},  // the last one wins
      {"page=YES\r\n", false},
      {"page=yes \r\n", false},
  };
  for (const Case& c : cases) {
    const Example f(c.settings);
    const RunResult r = f.run({"QY2BB.LOG"});
    ASSERT_EQ(r.exitCode, 0) << c.settings;
    EXPECT_EQ(r.console, kExampleConsole + closingLine(76, 8, 15, c.page)) << c.settings;
    // Nothing else of the run changes.
    EXPECT_EQ(f.read("QY2BB.sum"), without.read("QY2BB.sum")) << c.settings;
    EXPECT_EQ(f.read("QY2BB.cbr"), without.read("QY2BB.cbr")) << c.settings;
    EXPECT_EQ(fileExists(f.dir.file("QY2BB.html")), c.page) << c.settings;
    if (!c.page) continue;
    // The summary's numbers.
    const std::string page = f.read("QY2BB.html");
    EXPECT_NE(page.find("<tr><th>Claimed score</th><td>76</td></tr>"), std::string::npos);
    EXPECT_NE(page.find("<tr><td>160</td><td>5</td><td>40</td><td>3</td></tr>"), std::string::npos);
    EXPECT_NE(page.find("<tr><td>Total</td><td>8</td><td>76</td><td>6</td></tr>"),
              std::string::npos);
  }
}

TEST(PageRun, APageIsAReportTheRunNeverReads) {
  for (const bool page : {true, false}) {
    const Example f(page ? "" : "page=no\r\n");
    f.put("QY2BB.html", "160SSB 19-Dec-26 17:02   1 UR5ZZ        KV   1 ZP\r\n");
    const RunResult r = f.run({"QY2BB.LOG", "QY2BB.html"});
    if (page) {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.console, kBanner + "File QY2BB.html would be overwritten!\n");
      EXPECT_FALSE(fileExists(f.dir.file("QY2BB.sum")));
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.console;
    }
  }
}

TEST(PageRun, AStopWhileItIsWrittenErasesIt) {
  const Example f("page=yes\r\n");
  Faults faults;
  faults.fullFile = "QY2BB.html";
  faults.writableBytes = 1000;
  const RunResult r = runInChild(f.dir.path, [&] {
    const qv::FileSystem fs = faultyFileSystem(faults);
    qv::RunSetup setup;
    setup.console = qv::ConsoleKind::Plain;
    setup.files = &fs;
    const char* argv[] = {"quorvant", "QY2BB.LOG"};
    return qv::runProgram(2, argv, setup);
  });
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_FALSE(fileExists(f.dir.file("QY2BB.html")));
  // The reports before it stay whole.
  EXPECT_NE(f.read("QY2BB.cbr").find("END-OF-LOG:"), std::string::npos);
  EXPECT_FALSE(fileExists(f.dir.file("common.log")));
}

}  // namespace
}  // namespace qvtest
