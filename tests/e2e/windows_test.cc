// The Windows build against this one: run under an emulator on the same
// folders, it leaves the same files, byte for byte, the same standard output
// and console, and ends with the same exit codes. Runs when
// QUORVANT_WINDOWS_PROGRAM names the Windows program (and QUORVANT_EMULATOR
// what runs it, "wine" when unset), as scripts/test-windows does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/contest_folder.h"
#include "log_generator.h"
#include "test_support.h"

namespace qvtest {
namespace {

#ifndef _WIN32
// Compares two programs by running them on twin folders. The test first gathers a list of cases,
// some written by hand and some with generated logs, and runs nothing until the list is complete.
// Each case then fills two fresh folders with one function, runs this build in the first and the
// Windows program through its launcher in the second, and compares the results. Since both folders
// get the same input, a difference comes from the runs. Without a Windows program the test skips
// before making a folder.
const std::string& kMask = kUsualMask;

// Every file of a folder with its bytes.
std::map<std::string, std::string> filesOf(const std::string& dir) {
  // The map orders files by name, so the order of the listing cannot cause a mismatch, and a
  // missing or extra file shows as well as a changed byte.
  std::map<std::string, std::string> files;
  for (const std::string& name : listDir(dir))
    files[name] = readFile(dir + "/" + name);
  return files;
}

// `make` is called twice, once for each folder, so it must write the same files each time. `what`
// only labels a failure.
struct Case {
  std::string what;
  std::function<void(const TempDir&)> make;
  std::vector<std::string> args;
};

TEST(WindowsBuild, SameFilesStreamsAndExitCodes) {
  const char* windows = std::getenv("QUORVANT_WINDOWS_PROGRAM");
  // An empty variable counts as unset, and the skip leaves the test here.
  if (windows == nullptr || *windows == '\0') GTEST_SKIP() << "QUORVANT_WINDOWS_PROGRAM not set";
  const char* emulator = std::getenv("QUORVANT_EMULATOR");
  ::setenv("WINEDEBUG", "-all", 0);
  const std::string example = sourceDir() + "/examples/";
  const std::string real = readFile(realCountryFile());
  // The path is captured by value, so the copies of this function kept in the cases do not depend
  // on the local string.
  auto exampleFolder = [example](const TempDir& d) {
    for (const char* name : {"QUORVANT.INI", "CTY.DAT", "QY2BB.LOG"})
      writeFile(d.file(name), readFile(example + name));
  };
  std::vector<Case> cases = {
      {"the example", exampleFolder, {"QY2BB.LOG"}},
      {"the example twice, names in another case", exampleFolder, {"qy2bb.log", "QY2BB.log"}},
      {"no argument", exampleFolder, {}},
      {"help", exampleFolder, {"--help"}},
      {"version", exampleFolder, {"--version"}},
      {"a log not found", exampleFolder, {"QY2BB.LOG", "MISSING.LOG"}},
      {"NONE", exampleFolder, {"NONE"}},
      {"no country file",
       [](const TempDir& d) { writeFile(d.file("QUORVANT.INI"), "mycall=QY2BB\r\n"); },
       {"A.LOG"}},
      {"no callsign",
       [example](const TempDir& d) {
         // The settings lack only the callsign's line: the country file is there, so its absence
         // cannot be what ends the run.
         writeFile(d.file("QUORVANT.INI"), "name=x\r\n");
         writeFile(d.file("CTY.DAT"), readFile(example + "CTY.DAT"));
       },
       {"A.LOG"}},
      {"a work file of the user's",
       [exampleFolder](const TempDir& d) {
         exampleFolder(d);
         // Written after the example files and before the run, so the comparison of folders also
         // shows what became of the user's bytes.
         writeFile(d.file("common.log"), "mine\r\n");
       },
       {"QY2BB.LOG"}},
      {"a log that is a report", exampleFolder, {"QY2BB.LOG", "qy2bb.sum"}},
  };
  // The logs of the comparison of the fast paths with the plain readings.
  struct Variant {
    std::string mask, extraSettings;
    bool realCountryFile;
  };
  const std::string standard = kMask;
  const Variant variants[] = {
      {standard, "", false},
      {standard, "", true},
      {"111 22 333333333 44444 666666666 7 9 555 888", "", false},
      {"11122233 33333334444 455566 66666666 667 78889 9", "", false},
      {"x111222 333333333 44444 555 666666666666 77 888 99", "", false},
      {standard + "  66 99 3333", "", false},
      {standard, "160-1-round= 4\r\n80-2-round=1\r\n", false},
      {standard, "category=checklog single\r\n", false},
      {"111222 333333333 44444 55555 6666666666666666 777 88888 999", "", true},
  };
  const std::string small = readFile(example + "CTY.DAT");
  // Each variant takes the next seed, 11 for the first and 19 for the ninth, so that variants
  // sharing a mask still ask for different logs.
  std::uint32_t seed = 11;
  for (const Variant& v : variants) {
    qvbench::LogShape shape;
    shape.qsos = 300;
    shape.seed = seed++;
    shape.mask = v.mask;
    shape.otherBands = 0.1;
    shape.bandChange = 0.1;
    shape.stormHours = 0.25;
    shape.repeat = 0.15;
    shape.shortLine = 0.05;
    shape.unknownCall = 0.05;
    shape.longLines = true;
    const std::string country = v.realCountryFile ? real : small;
    // The log is generated once and captured, so both folders get the same bytes. Its prefixes
    // come from the country file that the run will read.
    const std::string log = qvbench::generateLog(shape, qvbench::prefixesOfCountryFile(country));
    // Non-empty `extraSettings` end with their own line end, so they can follow the mask's line as
    // they are.
    const std::string ini = "mycall=qy2bb\r\nmask=" + v.mask + "\r\n" + v.extraSettings;
    // The captures are copies because the case runs in a later loop, when the strings of this pass
    // are gone.
    cases.push_back({"generated log, mask " + v.mask + ", " + v.extraSettings,
                     [log, ini, country](const TempDir& d) {
                       writeFile(d.file("QUORVANT.INI"), ini);
                       writeFile(d.file("CTY.DAT"), country);
                       writeFile(d.file("GEN.LOG"), log);
                     },
                     {"GEN.LOG"}});
  }
  for (const Case& c : cases) {
    // Two folders are needed because a run leaves files behind, which a second run in the same
    // folder would find.
    TempDir here, there;
    c.make(here);
    c.make(there);
    const RunResult linux = runQuorvant(here.path, c.args);
    RunOptions o;
    o.binary = windows;
    // An emulator variable that is set but empty falls back to the default too.
    o.launcher = emulator != nullptr && *emulator != '\0' ? emulator : "/usr/bin/wine";
    o.path = "";
    const RunResult win = runQuorvant(there.path, c.args, o);
    EXPECT_EQ(win.exitCode, linux.exitCode) << c.what;
    EXPECT_EQ(win.out, linux.out) << c.what;
    EXPECT_EQ(win.console, linux.console) << c.what;
    // Read after both runs have ended. The input files are in the maps too, so an input changed by
    // one build alone fails here. As an EXPECT, it lets the remaining cases run.
    EXPECT_EQ(filesOf(there.path), filesOf(here.path)) << c.what;
  }
}
#else
QV_SKIPPED_TEST(WindowsBuild, SameFilesStreamsAndExitCodes,
                "it compares the Windows build with this one, from a POSIX build machine")
#endif  // _WIN32

}  // namespace
}  // namespace qvtest
