// The run from the outside: the built program in a folder of its own, its exit
// code, its console, its standard output and the files it leaves.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <regex>
#include <string>
#include <vector>

#include "e2e/contest_folder.h"
#include "e2e/expected.h"
#include "test_support.h"

namespace qvtest {
namespace {

using Names = std::vector<std::string>;

// The keys stand out of order on purpose: a comments line parts the two address lines, and the
// call and category are in lower case. The Cabrillo log expected below has the addresses together,
// in file order, and both values in upper case, while name and club keep their case.
const std::string kSettings =
    "mycall=qy2bb\r\n"
    "name=Test Op\r\n"
    "category=single-op\r\n"
    "club=Test Club\r\n"
    "operators=QY2BB\r\n"
    "address=line1\r\n"
    "comments=c1\r\n"
    "address=line2\r\n"
    "mask=" +
    kUsualMask + "\r\n";

// Each test gets a folder of its own, so an exact listing after the run shows everything the
// program left or removed.
struct Folder {
  TempDir dir;
  explicit Folder(const std::string& ini = kSettings, bool withCountry = true) {
    // An empty string leaves the settings file out altogether; it does not write a file of no
    // bytes.
    if (!ini.empty()) writeFile(dir.file("QUORVANT.INI"), ini);
    // A country file of no bytes passes the start-up check, which is all that runs without QSO
    // lines need.
    if (withCountry) writeFile(dir.file("CTY.DAT"), "");
  }
  RunResult run(const std::vector<std::string>& args, const RunOptions& o = {}) {
    return runQuorvant(dir.path, args, o);
  }
};

TEST(Run, NoArgumentShowsUsage) {
  Folder f;
  const RunResult r = f.run({});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.console,
            kBanner + "USAGE: QUORVANT <FILENAME>\n\nFILENAME: The name of your log file\n");
  EXPECT_EQ(r.out, "");
  // The lists are compared element by element, so expected names must stand in the order listDir
  // gives them.
  EXPECT_EQ(listDir(f.dir.path), (Names{"CTY.DAT", "QUORVANT.INI"}));
}

// Each refusal names the fix.
const std::string kWhereLookedFor =
    "It is looked for in the current folder, then in the folders of PATH.";
// An empty call, a call after a leading blank, a missing mycall line and a file holding only the
// byte 0x1A all end in this one message.
const std::string kCheckCall =
    "Please check your call in INI file!\nQUORVANT.INI needs a line mycall=YOURCALL.";

TEST(Run, StartUpChecksStopWithExitCode1) {
  struct Case {
    std::string ini;
    bool country;
    // Kept without the banner and the last line end, which the comparison in the loop adds.
    std::string message;
  } cases[] = {
      {kSettings, false, "File CTY.DAT not found!\n" + kWhereLookedFor},
      {"", true, "File QUORVANT.INI not found!\n" + kWhereLookedFor},
      {"mycall=\r\n", true, kCheckCall},
      {"mycall= QY2BB\r\n", true, kCheckCall},
      {"name=x\r\n", true, kCheckCall},
      {"\x1a", true, kCheckCall},
  };
  for (const Case& c : cases) {
    Folder f(c.ini, c.country);
    // The log exists, so a missing log cannot be what stops the run.
    writeFile(f.dir.file("A.LOG"), "160 header\r\n");
    const RunResult r = f.run({"A.LOG"});
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_EQ(r.console, kBanner + c.message + "\n");
    Names expected{"A.LOG"};
    if (c.country) expected.push_back("CTY.DAT");
    if (!c.ini.empty()) expected.push_back("QUORVANT.INI");
    EXPECT_EQ(listDir(f.dir.path), expected) << c.message;
  }
}

// A.LOG is there and is taken first, so the join has begun when B.LOG turns out to be missing. The
// listing then shows that no work file and no report stays behind.
TEST(Run, MissingLogStopsTheJoinAndErasesIt) {
  Folder f;
  writeFile(f.dir.file("A.LOG"), "first\r\n");
  const RunResult r = f.run({"A.LOG", "B.LOG"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.console, kBanner + "File B.LOG not found!\n");
  EXPECT_EQ(listDir(f.dir.path), (Names{"A.LOG", "CTY.DAT", "QUORVANT.INI"}));
}

TEST(Run, LogsWithoutQsoLinesGiveEmptyReports) {
  Folder f;
  // Two kinds of log without QSOs: one with text lines that end in a bare LF, and one of no bytes.
  // Each is named on the console, in argument order.
  writeFile(f.dir.file("A.LOG"), "Contest log of QY2BB\nno QSO here\n");
  writeFile(f.dir.file("B.LOG"), "");
  // Reports of an earlier run are emptied and rewritten.
  writeFile(f.dir.file("QY2BB.sum"), "old summary");
  const RunResult r = f.run({"A.LOG", "B.LOG"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "");
  // With nothing judged there is no "QSO's done." line. The arguments of closingLine are the
  // claimed score, the QSOs that count and the QSOs judged.
  EXPECT_EQ(r.console,
            kBanner + "No QSO lines in A.LOG.\nNo QSO lines in B.LOG.\n" + closingLine(0, 0, 0));
  EXPECT_EQ(listDir(f.dir.path),
            (Names{"A.LOG", "B.LOG", "CTY.DAT", "QUORVANT.INI", "QY2BB.cbr", "QY2BB.sum"}));
  EXPECT_EQ(readFile(f.dir.file("QY2BB.sum")), crlf(kEmptySummary));
  // The call is padded to 12 columns: QY2BB has 5 characters and 7 blanks follow. The comments key
  // comes out as SOAPBOX.
  EXPECT_EQ(readFile(f.dir.file("QY2BB.cbr")), crlf("START-OF-LOG: 2.0\n"
                                                    "ARRL-SECTION:\n"
                                                    "CONTEST: \n"
                                                    "CALLSIGN: QY2BB       \n"
                                                    "CATEGORY: SINGLE-OP\n"
                                                    "CLAIMED-SCORE: 0\n"
                                                    "OPERATORS: QY2BB\n"
                                                    "CLUB: Test Club\n"
                                                    "NAME: Test Op\n"
                                                    "ADDRESS: line1\n"
                                                    "ADDRESS: line2\n"
                                                    "SOAPBOX: c1\n"
                                                    "CREATED-BY: SOLVIRAN v1.00\n"
                                                    "END-OF-LOG:\n"));
}

TEST(Run, AbsentKeysGiveBareLabels) {
  Folder f("mycall=qx1aa/p\r\n");
  writeFile(f.dir.file("A.LOG"), "");
  const RunResult r = f.run({"A.LOG"});
  EXPECT_EQ(r.exitCode, 0);
  // A portable call names its files with "_" in place of "/".
  EXPECT_EQ(listDir(f.dir.path),
            (Names{"A.LOG", "CTY.DAT", "QUORVANT.INI", "QX1AA_P.cbr", "QX1AA_P.sum"}));
  // Keys that may repeat, address and comments, give no line at all when absent; the single ones
  // keep their label and the blank after it.
  EXPECT_EQ(readFile(f.dir.file("QX1AA_P.cbr")), crlf("START-OF-LOG: 2.0\n"
                                                      "ARRL-SECTION:\n"
                                                      "CONTEST: \n"
                                                      "CALLSIGN: QX1AA/P     \n"
                                                      "CATEGORY: \n"
                                                      "CLAIMED-SCORE: 0\n"
                                                      "OPERATORS: \n"
                                                      "CLUB: \n"
                                                      "NAME: \n"
                                                      "CREATED-BY: SOLVIRAN v1.00\n"
                                                      "END-OF-LOG:\n"));
}

TEST(Run, LongCallsignKeepsAllItsCharacters) {
  // Ten characters with the slash, more than the eight of a DOS file name, so a cut name would
  // fail the checks below.
  Folder f("mycall=qx1aaa/mm1\r\n");
  writeFile(f.dir.file("A.LOG"), "");
  EXPECT_EQ(f.run({"A.LOG"}).exitCode, 0);
  EXPECT_TRUE(fileExists(f.dir.file("QX1AAA_MM1.sum")));
  EXPECT_TRUE(fileExists(f.dir.file("QX1AAA_MM1.cbr")));
}

// The number is passed as its three digits, "002" for exit code 2. The match covers the whole
// output, so any text besides the message fails; the address may be any two groups of four
// upper-case hex digits.
bool isRuntimeError(const std::string& out, const std::string& number) {
  return std::regex_match(
      out, std::regex("Runtime error " + number + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\n"));
}

TEST(Run, RuntimeErrorStops) {
  {
    Folder f;
    // A missing first log is a runtime error with exit code 2 and no message on the console,
    // unlike a missing later one, which gives "not found!" and exit code 1.
    const RunResult r = f.run({"NONE"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(isRuntimeError(r.out, "002")) << r.out;
    EXPECT_EQ(r.console, kBanner);
    EXPECT_EQ(listDir(f.dir.path), (Names{"CTY.DAT", "QUORVANT.INI"}));
  }
  {
    // Found along PATH, but opened in the current folder.
    Folder f("");
    TempDir elsewhere;
    writeFile(elsewhere.file("QUORVANT.INI"), kSettings);
    writeFile(f.dir.file("A.LOG"), "");
    RunOptions o;
    // The folder that does not exist comes first, so the search has to go on past it to reach the
    // settings.
    o.path = pathList({"/nonexistent", elsewhere.path});
    const RunResult r = f.run({"A.LOG"}, o);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(isRuntimeError(r.out, "002")) << r.out;
    EXPECT_EQ(listDir(f.dir.path), (Names{"A.LOG", "CTY.DAT"}));
  }
  {
    Folder f;
    writeFile(f.dir.file("A.LOG"), "");
    RunOptions o;
    // With both files in the current folder, a run needs no PATH at all.
    o.unsetPath = true;
    EXPECT_EQ(f.run({"A.LOG"}, o).exitCode, 0);
  }
}

// The country file is opened at the first lookup, in the current folder: a
// run whose logs hold no QSO line never opens it, so one found only along
// PATH stops a run of QSOs alone, and only after the join's checks.
TEST(Run, CountryFileFoundOnlyAlongPath) {
  // Shared by the three runs below, so it is declared outside their blocks and outlives them.
  TempDir elsewhere;
  writeFile(elsewhere.file("CTY.DAT"), "");
  RunOptions o;
  o.path = pathList({elsewhere.path});
  {
    Folder f(kSettings, false);
    writeFile(f.dir.file("A.LOG"), "Contest log of QY2BB\r\nno QSO here\r\n");
    const RunResult r = f.run({"A.LOG"}, o);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.console, kBanner + "No QSO lines in A.LOG.\n" + closingLine(0, 0, 0));
    EXPECT_EQ(listDir(f.dir.path), (Names{"A.LOG", "QUORVANT.INI", "QY2BB.cbr", "QY2BB.sum"}));
  }
  {
    Folder f(kSettings, false);
    writeFile(f.dir.file("A.LOG"), kThreeQsoLines[0]);
    const RunResult r = f.run({"A.LOG"}, o);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(isRuntimeError(r.out, "002")) << r.out;
    // The summary has been created by the time the lookup fails, the Cabrillo log has not, and the
    // work files are gone.
    EXPECT_EQ(listDir(f.dir.path), (Names{"A.LOG", "QUORVANT.INI", "QY2BB.sum"}));
  }
  {
    // A log missing after one with QSO lines stops the join first.
    Folder f(kSettings, false);
    // This QSO would bring runtime error 002 if judging began before the join was complete; exit
    // code 1 and the absent summary show that it did not.
    writeFile(f.dir.file("A.LOG"), kThreeQsoLines[0]);
    const RunResult r = f.run({"A.LOG", "B.LOG"}, o);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.console, kBanner + "File B.LOG not found!\n");
    EXPECT_EQ(listDir(f.dir.path), (Names{"A.LOG", "QUORVANT.INI"}));
  }
}

#ifndef _WIN32
TEST(Run, FullDiskDuringTheJoin) {
  Folder f;
  std::string big;
  // 2000 lines of 39 bytes make 78000, well over the limit of 16384 set below, so the join cannot
  // fit.
  for (int i = 0; i < 2000; ++i)
    big += "a line of the log that fills the disk\r\n";
  writeFile(f.dir.file("A.LOG"), big);
  RunOptions o;
  // The log is written before the limit applies. A write past RLIMIT_FSIZE also raises SIGXFSZ,
  // which kills a process by default, so exit code 101 is reached only where that signal is
  // ignored or handled.
  o.beforeExec = [] {
    struct rlimit limit = {16384, 16384};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
  const RunResult r = f.run({"A.LOG"}, o);
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_TRUE(isRuntimeError(r.out, "101")) << r.out;
  // The partly written join is erased, and no report has been started.
  EXPECT_EQ(listDir(f.dir.path), (Names{"A.LOG", "CTY.DAT", "QUORVANT.INI"}));
}
#else
// Keeps the test's name in the Windows build, with the reason it does not run.
QV_SKIPPED_TEST(Run, FullDiskDuringTheJoin,
                "a full disk is made with a file-size limit (setrlimit), which is POSIX-only")
#endif  // _WIN32

TEST(Run, RefusesLogsTheRunWouldOverwrite) {
  // Case and a leading "./" make no difference, and "$" and "qy2bb.CBR" are refused although no
  // such file exists, so this check comes before the one for missing logs. The message repeats the
  // argument as typed.
  for (const std::string arg : {"common.log", "$", "QY2BB.sum", "qy2bb.CBR", "./COMMON.LOG"}) {
    Folder f;
    writeFile(f.dir.file("common.log"), "precious\r\n");
    writeFile(f.dir.file("QY2BB.sum"), "kept\r\n");
    // A good log comes first: a join begun before all arguments were checked would already have
    // overwritten common.log.
    writeFile(f.dir.file("A.LOG"), "");
    const RunResult r = f.run({"A.LOG", arg});
    EXPECT_EQ(r.exitCode, 1) << arg;
    EXPECT_EQ(r.console, kBanner + "File " + arg + " would be overwritten!\n");
    EXPECT_EQ(readFile(f.dir.file("common.log")), "precious\r\n") << arg;
    EXPECT_EQ(readFile(f.dir.file("QY2BB.sum")), "kept\r\n") << arg;
    EXPECT_FALSE(fileExists(f.dir.file("$"))) << arg;
  }
#ifndef _WIN32  // links are POSIX links
  {
    // The same file under another name is refused as well.
    Folder f;
    writeFile(f.dir.file("common.log"), "precious\r\n");
    // LINK.LOG resembles no name the run writes, so comparing names alone would let it through and
    // the join would destroy its own input.
    makeLink("common.log", f.dir.file("LINK.LOG"));
    const RunResult r = f.run({"LINK.LOG"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readFile(f.dir.file("common.log")), "precious\r\n");
  }
#endif
}

}  // namespace
}  // namespace qvtest
