// Names as each system has them: folder separators, names outside ASCII, and
// on Windows a file that another process holds open.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "e2e/contest_folder.h"
#include "e2e/expected.h"
#include "test_support.h"

namespace qvtest {
namespace {

const std::string& kSettings = kUsualSettings;
const char* kCountry =
    "                                                                     QQ:\r\n"
    "    QQ;\r\n";
const char* kQso = "160SSB 19-Dec-26 18:00   1 QQ1QQ        KV   5 ZP\r\n";

struct Folder {
  TempDir dir;
  Folder() {
    writeFile(dir.file("QUORVANT.INI"), kSettings);
    writeFile(dir.file("CTY.DAT"), kCountry);
  }
};

TEST(SystemNames, LogNamesOutsideAscii) {
  Folder f;
  // A Cyrillic and an accented name, in UTF-8 as the command line gives them.
  const std::string cyrillic = "\xd0\x9b\xd0\xbe\xd0\xb3.LOG", accented =
                                                                   "\xc3\x9c"
                                                                   "bung.log";
  writeFile(f.dir.file(cyrillic), kQso);
  writeFile(f.dir.file(accented), kQso);
  const RunResult r = runQuorvant(f.dir.path, {cyrillic, accented});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // The second log's QSO repeats the first's.
  EXPECT_EQ(r.console, kBanner + "2 QSO's done.\n" +
                           "Not counted (<30MIN): a repeat within 30 minutes in 1 QSO's, the "
                           "first in line 1 of " +
                           accented + ".\n" + closingLine(12, 1, 2));
  const std::string summary = readFile(f.dir.file("QY2BB.sum"));
  EXPECT_NE(summary.find("  160 1800 QQ1QQ        KV001 ZP005   2  10  12  \r\n"
                         "  160 1800 QQ1QQ        KV001 ZP005   0   0   0  <30MIN\r\n"),
            std::string::npos);
  // A missing one is named whole, byte for byte.
  const RunResult missing = runQuorvant(f.dir.path, {"\xc3\xa9t\xc3\xa9.log"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.console, kBanner + "File \xc3\xa9t\xc3\xa9.log not found!\n");
}

TEST(SystemNames, FolderSeparators) {
  Folder f;
  std::filesystem::create_directory(f.dir.file("sub"));
  writeFile(f.dir.file("sub/A.LOG"), kQso);
#ifdef _WIN32
  const std::vector<std::string> logs = {"sub/A.LOG", "sub\\A.LOG", ".\\sub/a.log"};
#else
  const std::vector<std::string> logs = {"sub/A.LOG", "./sub//a.log"};
#endif
  const RunResult r = runQuorvant(f.dir.path, logs);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const int judged = static_cast<int>(logs.size());
  // Every log after the first repeats its QSO.
  EXPECT_EQ(r.console, kBanner + std::to_string(judged) + " QSO's done.\n" +
                           "Not counted (<30MIN): a repeat within 30 minutes in " +
                           std::to_string(judged - 1) + " QSO's, the first in line 1 of " +
                           logs[1] + ".\n" + closingLine(12, 1, judged));
  // The work files are refused by either separator.
#ifdef _WIN32
  const std::string workFile = ".\\common.log";
#else
  const std::string workFile = "./common.log";
#endif
  const RunResult refused = runQuorvant(f.dir.path, {"sub/A.LOG", workFile});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.console, kBanner + "File " + workFile + " would be overwritten!\n");
}

#ifdef _WIN32
TEST(SystemNames, FileHeldOpenByAnotherProcess) {
  Folder f;
  writeFile(f.dir.file("A.LOG"), kQso);
  // This process holds the log open and lets nobody else read it.
  const std::wstring name = std::filesystem::path(f.dir.file("A.LOG")).wstring();
  const HANDLE held = ::CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const RunResult r = runQuorvant(f.dir.path, {"A.LOG"});
  ::CloseHandle(held);
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_TRUE(
      std::regex_match(r.out, std::regex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
      << r.out;
  // The stop takes the work files with it.
  EXPECT_FALSE(fileExists(f.dir.file("common.log")));
}
QV_SKIPPED_TEST(SystemNames, InterruptFromTheConsole,
                "Wine refuses GenerateConsoleCtrlEvent (error 12) to a program without a console")
#else
QV_SKIPPED_TEST(SystemNames, FileHeldOpenByAnotherProcess,
                "a POSIX system has no lock that keeps another process from reading a file")
#endif

}  // namespace
}  // namespace qvtest
