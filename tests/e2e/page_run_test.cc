// The station page as a run writes it: asked for by "page=yes", named as the
// other reports, written after the Cabrillo log, a report the run never
// reads, and gone again when the run stops while writing it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/contest_folder.h"
#include "e2e/expected.h"
#include "faulty_run.h"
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
    "Band other than 160 m and 80 m in 1 QSO's, the first in line 11 of QY2BB.LOG.\n" +
    exampleCauses();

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

// The data cells of each row of the table `id` of `page` that has any, joined
// by "|", the entities of "<" and ">" back to their characters.
std::vector<std::string> rowsOf(const std::string& page, const std::string& id) {
  std::vector<std::string> rows;
  const std::size_t start = page.find("<table id=\"" + id + "\">");
  const std::size_t end = page.find("</table>", start);
  for (std::size_t at = start; (at = page.find("<tr", at)) < end; ++at) {
    const std::size_t close = page.find("</tr>", at);
    std::string cells;
    bool any = false;
    // A cell's tag may have attributes (a Remark's title).
    for (std::size_t c = at; (c = page.find("<td", c)) < close; c += 3) {
      if (page[c + 3] != '>' && page[c + 3] != ' ') continue;
      const std::size_t text = page.find('>', c) + 1;
      cells += any ? "|" : "";
      any = true;
      cells += page.substr(text, page.find("</td>", c) - text);
    }
    for (const auto& [entity, c] :
         {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}}) {
      for (std::size_t e; (e = cells.find(entity)) != std::string::npos;)
        cells.replace(e, entity.size(), c);
    }
    if (any) rows.push_back(cells);
  }
  return rows;
}

TEST(PageRun, EveryQsoAsTheSummaryShowsIt) {
  const Example f("");
  ASSERT_EQ(f.run({"QY2BB.LOG"}).exitCode, 0);
  // The summary's rows, their words the page's cells after the QSO's number.
  std::vector<std::string> expected;
  std::istringstream summary(f.read("QY2BB.sum"));
  for (std::string line; std::getline(summary, line);) {
    if (line.size() < 6 || line[0] != ' ' || !std::isdigit(static_cast<unsigned char>(line[4])))
      continue;
    std::istringstream words(line.substr(0, line.size() - 1));
    std::vector<std::string> cells{std::to_string(expected.size() + 1)};
    for (std::string w; words >> w;)
      cells.push_back(w);
    if (cells.size() == 9) cells.push_back("");  // no Remark
    std::string row;
    for (const std::string& c : cells)
      row += (row.empty() ? "" : "|") + c;
    expected.push_back(row);
  }
  ASSERT_EQ(expected.size(), 15u);
  const std::vector<std::string> rows = rowsOf(f.read("QY2BB.html"), "qsos");
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(rows, expected);
  // Two of them as worked out from the example's log.
  EXPECT_EQ(rows[3], "4|160|1715|UR5ZZ|KV004|ZP003|0|0|0|<30MIN");
  EXPECT_EQ(rows[13], "14|160|2150|ER1AB|KV014|008|0|0|0|CHK");
  // Each Remark titled with its cause.
  const std::string page = f.read("QY2BB.html");
  EXPECT_NE(page.find("<td title=\"a repeat within 30 minutes\">&lt;30MIN</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td title=\"no received number or code\">CHK</td>"), std::string::npos);
}

// True when xmllint finds the file `path` well-formed XML; skips the test
// without xmllint.
#define EXPECT_WELL_FORMED_XML(path)                                                             \
  do {                                                                                           \
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)                                  \
      GTEST_SKIP() << "no xmllint (Debian package libxml2-utils)";                               \
    EXPECT_EQ(std::system(("xmllint --noout " + std::string(path) + " 2>/dev/null").c_str()), 0) \
        << path;                                                                                 \
  } while (false)

TEST(PageRun, CharactersXmlDoesNotAllowFromASettingOrALog) {
  // U+FFFE and U+FFFF in the settings' category and contest, and in a check
  // log's category: each page shows U+FFFD in their place and stays XML.
  const std::string notXml = "\xef\xbf\xbe\xef\xbf\xbf";
  const Example f("category=SINGLE" + notXml + "\r\ncontest=CUP" + notXml + "\r\n");
  ASSERT_EQ(f.run({"QY2BB.LOG"}).exitCode, 0);
  const std::string page = f.read("QY2BB.html");
  EXPECT_EQ(page.find(notXml.substr(0, 3)), std::string::npos);
  EXPECT_NE(page.find("SINGLE\xef\xbf\xbd\xef\xbf\xbd"), std::string::npos);
  EXPECT_WELL_FORMED_XML(f.dir.file("QY2BB.html"));
  ContestFolder check(ContestFolder::exampleFile("QUORVANT.INI"),
                      ContestFolder::exampleFile("CTY.DAT"));
  std::filesystem::create_directory(check.dir.file("LOGS"));
  check.put("LOGS/a.cbr", "START-OF-LOG: 3.0\r\nCALLSIGN: QY2BB\r\nCATEGORY: SINGLE" + notXml +
                              "\r\nQSO: 1830 PH 2026-12-19 1700 QY2BB 59 1 KV QY1AA 59 1 ZP\r\n"
                              "END-OF-LOG:\r\n");
  ASSERT_EQ(check.run({"--check", "LOGS", "OUT"}).exitCode, 0);
  EXPECT_EQ(check.read("OUT/stations/QY2BB.html").find(notXml.substr(0, 3)), std::string::npos);
  EXPECT_WELL_FORMED_XML(check.dir.file("OUT/stations/QY2BB.html"));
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
  const RunResult r = runWithFaults(f.dir.path, faults, {"QY2BB.LOG"});
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_FALSE(fileExists(f.dir.file("QY2BB.html")));
  // The reports before it stay whole.
  EXPECT_NE(f.read("QY2BB.cbr").find("END-OF-LOG:"), std::string::npos);
  EXPECT_FALSE(fileExists(f.dir.file("common.log")));
}

}  // namespace
}  // namespace qvtest
