// The command line alone (help and version) and the console on a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/contest_folder.h"
#include "e2e/expected.h"
#include "test_support.h"

namespace qvtest {
namespace {

using Names = std::vector<std::string>;

// Compared whole with the text a run gives back, so a change of wording or of a single blank in
// the program's help must be made here as well.
const std::string kHelp =
    "USAGE: QUORVANT <FILENAME> [<FILENAME> ...]\n"
    "       QUORVANT --check [--window=N] <LOGS> <OUT>\n"
    "       QUORVANT --follow <FILENAME> [<FILENAME> ...]\n"
    "\n"
    "Scores the logs of the 160 m and 80 m contest and writes CALL.sum and CALL.cbr\n"
    "into the current folder, which holds QUORVANT.INI and CTY.DAT; with the line\n"
    "page=yes in QUORVANT.INI also CALL.html, the night at a glance.\n"
    "With --check, checks every Cabrillo log in the folder LOGS against the others\n"
    "and writes the results into the new folder OUT (N: the time window in\n"
    "minutes, 5 when not given).\n"
    "With --follow, scores the logs again whenever they change.\n"
    "\n"
    "  --help, -h   show this text\n"
    "  --version    show the version\n";

// Each case gets a fresh, empty folder, so the empty listing at the end shows that the run left no
// file behind. The text belongs in `out` alone; the console stays empty, without even the banner.
TEST(CommandLine, HelpAndVersionTouchNothing) {
  struct Case {
    std::string arg;
    std::string out;
  } cases[] = {
      {"--help", kHelp},
      {"-h", kHelp},
      {"--version", "QUORVANT 1.00\n"},
  };
  for (const Case& c : cases) {
    // Not even a contest folder is needed.
    TempDir dir;
    const RunResult r = runQuorvant(dir.path, {c.arg});
    EXPECT_EQ(r.exitCode, 0) << c.arg;
    EXPECT_EQ(r.out, c.out) << c.arg;
    EXPECT_EQ(r.console, "") << c.arg;
    EXPECT_EQ(listDir(dir.path), Names{}) << c.arg;
  }
}

// With two arguments both are names of logs. The file "--help" exists and "--version" does not, so
// the first run must fail on the name "--version" instead of printing the version.
TEST(CommandLine, OptionsAmongLogsAreLogs) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"), "mycall=QY2BB\r\n");
  writeFile(dir.file("CTY.DAT"), "");
  writeFile(dir.file("--help"), "");
  // Only the one argument is an option; "./--help" names the log.
  const RunResult two = runQuorvant(dir.path, {"--version", "--help"});
  EXPECT_EQ(two.exitCode, 1);
  EXPECT_EQ(two.console, kBanner + "File --version not found!\n");
  const RunResult log = runQuorvant(dir.path, {"./--help"});
  EXPECT_EQ(log.exitCode, 0) << log.out;
  // Empty output shows that the log was opened and the help text not printed.
  EXPECT_EQ(log.out, "");
}

#ifndef _WIN32
// One QSO that counts 2 points and 10 for its new region, hence the score of 12 from 1 of 1 in
// both branches.
TEST(CommandLine, ControlSequencesOnlyForATerminalThatTakesThem) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"), kUsualSettings);
  writeFile(dir.file("CTY.DAT"), std::string(69, ' ') + "QQ:\r\n    QQ;\r\n");
  writeFile(dir.file("A.LOG"), "160SSB 19-Dec-26 18:00   1 QQ1QQ        KV   5 ZP\r\n");
  struct Case {
    std::string term;
    bool unset;
    bool sequences;
  } cases[] = {
      {"xterm", false, true},
      {"", true, false},
      {"", false, false},
      {"dumb", false, false},
  };
  // An unset TERM and an empty one both have an empty `term`; only `unset` tells them apart.
  for (const Case& c : cases) {
    RunOptions o;
    o.onTerminal = true;
    o.term = c.term;
    o.unsetTerm = c.unset;
    const RunResult r = runQuorvant(dir.path, {"A.LOG"}, o);
    const std::string what = c.unset ? "TERM unset" : "TERM=" + c.term;
    EXPECT_EQ(r.exitCode, 0) << what;
    std::string text = r.console;  // the terminal shows each line end as CR LF
    std::erase(text, '\r');
    if (c.sequences) {
      // The seven characters are two sequences: four clear the screen and three move the cursor
      // home. The banner then fills rows 1 and 2, its second line being blank, so the progress
      // line is placed at row 3, column 1.
      EXPECT_EQ(text.substr(0, 7), "\x1b[2J\x1b[H") << what;
      // The closing line on a line of its own after the progress line.
      EXPECT_NE(text.find("\x1b[3;1H1 QSO's done.\n" + closingLine(12, 1, 1)), std::string::npos)
          << what;
    } else {
      // The whole text is compared, so a single stray control sequence fails the case.
      EXPECT_EQ(text, kBanner + "1 QSO's done.\n" + closingLine(12, 1, 1)) << what;
    }
  }
}
#else
// Repeats the suite and test name of the branch above; rename both together.
QV_SKIPPED_TEST(CommandLine, ControlSequencesOnlyForATerminalThatTakesThem,
                "the terminal is a POSIX pseudo-terminal")
#endif  // _WIN32

}  // namespace
}  // namespace qvtest
