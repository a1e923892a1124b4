// A run touches only what is its own: a file it reads is never one it writes,
// a work file that is already there is somebody else's, a stopped run takes
// its work files with it, and closed streams, long paths, endless input and a
// lack of memory end in their stated way.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/contest_folder.h"
#include "e2e/expected.h"
#include "log_generator.h"
#include "test_support.h"

namespace qvtest {
namespace {

using Names = std::vector<std::string>;

// Links made by any user, as the cases with links need them.
#ifdef _WIN32
constexpr bool kPosixLinks = false;
#else
constexpr bool kPosixLinks = true;
#endif

const std::string& kSettings = kUsualSettings;
const char* kCountry =
    "                                                                     QQ:\r\n"
    "    QQ;\r\n";

[[maybe_unused]] bool isRuntimeError(const std::string& out, const std::string& number) {
  return std::regex_match(
      out, std::regex("Runtime error " + number + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\n"));
}

// A contest folder with the settings, the country file and 70 KiB of log.
struct Folder {
  TempDir dir;
  Folder() {
    writeFile(dir.file("QUORVANT.INI"), kSettings);
    writeFile(dir.file("CTY.DAT"), kCountry);
    std::string log;
    while (log.size() < 70 * 1024)
      log += "160SSB 19-Dec-26 18:00   1 QQ1QQ        KV   5 ZP\r\n";
    writeFile(dir.file("BIG.LOG"), log);
  }
  // Every entry of the folder with its bytes (a link: where it points).
  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> all;
    namespace fs = std::filesystem;
    for (const std::string& name : listDir(dir.path)) {
      const std::string path = dir.file(name);
      const fs::file_status st = fs::symlink_status(path);
      if (fs::is_symlink(st)) {
        all[name] = "link to " + fs::read_symlink(path).string();
      } else if (fs::is_directory(st)) {
        all[name] = "folder";
      } else {
        all[name] = readFile(path);
      }
    }
    return all;
  }
};

TEST(OwnFiles, LogsThatWouldBecomeAFileTheRunWrites) {
  struct Case {
    std::string log;  // empty: the absolute path of common.log
    std::string link;
    Names others = {};  // files of the folder besides the contest's own
    bool posixOnly = false;
  } cases[] = {
      {"./common.log", "", {}, false},
      {"sub/../COMMON.LOG", "", {}, false},
      {"", "", {}, false},
      {"DANGLING.LOG", "common.log", {}, false},
      {"TOREPORT.LOG", "QY2BB.cbr", {}, false},
      {"qy2bb.SUM", "", {}, false},
      // A dangling link whose name is the summary's in another case, beside
      // summaries in two more cases.
      {"LAST.LOG", "qy2bB.suM", {"QY2BB.sum", "qY2bB.sUm"}, false},
      {"LAST.LOG", "qy2bB.suM", {"QY2BB.sum"}, false},
      // The joined log itself, by the descriptor the run writes it through.
      {"/proc/self/fd/3", "", {}, true},
      {"/dev/fd/3", "", {}, true},
  };
  for (const Case& c : cases) {
    if ((!c.link.empty() || c.posixOnly) && !kPosixLinks) continue;
    Folder f;
    std::filesystem::create_directory(f.dir.file("sub"));
    for (const std::string& other : c.others)
      writeFile(f.dir.file(other), other + "\r\n");
    const std::string log = c.log.empty() ? f.dir.file("common.log") : c.log;
    if (!c.link.empty()) makeLink(c.link, f.dir.file(log));
    const auto before = f.contents();
    RunOptions o;
#ifndef _WIN32
    // The run's first file is then its descriptor 3.
    o.beforeExec = [] {
      for (int fd = 3; fd < 1024; ++fd)
        ::close(fd);
    };
#endif
    const RunResult r = runQuorvant(f.dir.path, {"BIG.LOG", log}, o);
    EXPECT_EQ(r.exitCode, 1) << log;
    EXPECT_EQ(r.console, kBanner + "File " + log + " would be overwritten!\n") << log;
    EXPECT_EQ(r.out, "") << log;
    EXPECT_EQ(f.contents(), before) << log;
  }
}

TEST(OwnFiles, EntriesThatAreNotTheRunsOwn) {
  struct Case {
    std::string what;
    std::function<void(const TempDir&)> make;
    std::string refused;
    bool link = false;
  } cases[] = {
      {"a file of the user's",
       [](const TempDir& d) { writeFile(d.file("common.log"), "mine\r\n"); }, "common.log"},
      {"another case", [](const TempDir& d) { writeFile(d.file("Common.Log"), "mine\r\n"); },
       "common.log"},
      {"a folder",
       [](const TempDir& d) { std::filesystem::create_directory(d.file("common.log")); },
       "common.log"},
      {"a link leading nowhere",
       [](const TempDir& d) { makeLink("nowhere", d.file("common.log")); }, "common.log", true},
      {"a work file", [](const TempDir& d) { writeFile(d.file("$"), "mine\r\n"); }, "$"},
      {"both work files",
       [](const TempDir& d) {
         writeFile(d.file("$"), "mine\r\n");
         writeFile(d.file("COMMON.LOG"), "mine\r\n");
       },
       "common.log"},
      // A link to a file the run reads is refused by the name of that file.
      {"a work file linking to the country file",
       [](const TempDir& d) { makeLink("CTY.DAT", d.file("common.log")); }, "CTY.DAT", true},
      {"a work file linking to the settings",
       [](const TempDir& d) { makeLink("QUORVANT.INI", d.file("$")); }, "QUORVANT.INI", true},
      {"a report linking to the country file",
       [](const TempDir& d) { makeLink("CTY.DAT", d.file("QY2BB.cbr")); }, "CTY.DAT", true},
      {"a report linking to the settings",
       [](const TempDir& d) { makeLink("QUORVANT.INI", d.file("QY2BB.sum")); }, "QUORVANT.INI",
       true},
  };
  for (const Case& c : cases) {
    if (c.link && !kPosixLinks) continue;
    Folder f;
    c.make(f.dir);
    const auto before = f.contents();
    const RunResult r = runQuorvant(f.dir.path, {"BIG.LOG"});
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_EQ(r.console, kBanner + "File " + c.refused + " would be overwritten!\n") << c.what;
    EXPECT_EQ(f.contents(), before) << c.what;
  }
}

#ifndef _WIN32
TEST(OwnFiles, SecondRunInTheFolderLeavesTheFirstAlone) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"), kSettings);
  writeFile(dir.file("CTY.DAT"), kCountry);
  writeFile(dir.file("A.LOG"), kThreeQsoLines[0] + kThreeQsoLines[1]);
  ASSERT_EQ(::mkfifo(dir.file("B.LOG").c_str(), 0644), 0);
  RunResult second;
  bool started = false;
  RunOptions o;
  o.whileRunning = [&](int pid) {
    // The first run has joined A.LOG and waits for the FIFO's writer.
    for (int i = 0; i < 20000 && !fileExists(dir.file("common.log")); ++i) {
      if (::kill(pid, 0) != 0) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    started = fileExists(dir.file("common.log"));
    second = runQuorvant(dir.path, {"A.LOG"});
    const int fd = ::open(dir.file("B.LOG").c_str(), O_WRONLY);
    const std::string& last = kThreeQsoLines[2];
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t n = ::write(fd, last.data(), last.size());
      ::close(fd);
    }
  };
  const RunResult first = runQuorvant(dir.path, {"A.LOG", "B.LOG"}, o);
  ASSERT_TRUE(started);
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.console, kBanner + "File common.log would be overwritten!\n");
  EXPECT_EQ(first.exitCode, 0) << first.out;
  // The third QSO is the first line of B.LOG.
  EXPECT_EQ(first.console,
            kBanner + "3 QSO's done.\n" +
                "Not counted (TT): CW outside period 3 in 1 QSO's, the first in line "
                "1 of B.LOG.\n" +
                closingLine(14, 2, 3));
  EXPECT_EQ(readFile(dir.file("QY2BB.sum")), crlf(kThreeQsoSummary));
  EXPECT_EQ(listDir(dir.path),
            (Names{"A.LOG", "B.LOG", "CTY.DAT", "QUORVANT.INI", "QY2BB.cbr", "QY2BB.sum"}));
}
#else
QV_SKIPPED_TEST(OwnFiles, SecondRunInTheFolderLeavesTheFirstAlone,
                "the first run waits on a FIFO, which is POSIX-only")
#endif  // _WIN32

#ifndef _WIN32
TEST(OwnFiles, ClosedStandardStreamsTakeNoFileOfTheRun) {
  std::string log;
  for (int i = 0; i < 60000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "160SSB 19-Dec-26 18:%02d %3d QQ%04d       KV   5 ZP\r\n",
                  i % 60, i % 1000, i % 10000);
    log += line;
  }
  for (const bool interrupt : {false, true}) {
    TempDir dir;
    writeFile(dir.file("QUORVANT.INI"), kSettings);
    writeFile(dir.file("CTY.DAT"), kCountry);
    writeFile(dir.file("A.LOG"), log);
    RunOptions o;
    o.closeInput = o.closeOutput = true;
    if (interrupt) {
      o.whileRunning = [&](int pid) {
        for (int i = 0; i < 20000; ++i) {
          struct stat st;
          if (::stat(dir.file("QY2BB.sum").c_str(), &st) == 0 && st.st_size > 300) break;
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(pid, SIGINT);
      };
    }
    const RunResult r = runQuorvant(dir.path, {"A.LOG"}, o);
    EXPECT_EQ(r.exitCode, interrupt ? 255 : 0) << interrupt;
    // Neither the banner, the progress line nor "^C" lands in a report.
    for (const char* report : {"QY2BB.sum", "QY2BB.cbr"}) {
      if (!fileExists(dir.file(report))) continue;
      const std::string bytes = readFile(dir.file(report));
      EXPECT_EQ(bytes.find("QUORVANT 1.00"), std::string::npos) << report;
      EXPECT_EQ(bytes.find("QSO's done"), std::string::npos) << report;
      EXPECT_EQ(bytes.find("^C"), std::string::npos) << report;
    }
    if (!interrupt) {
      EXPECT_NE(readFile(dir.file("QY2BB.sum")).find("\r\nTotal score: "), std::string::npos);
    }
    EXPECT_FALSE(fileExists(dir.file("common.log")));
    EXPECT_FALSE(fileExists(dir.file("$")));
  }
}
#else
QV_SKIPPED_TEST(OwnFiles, ClosedStandardStreamsTakeNoFileOfTheRun,
                "the run is stopped with kill, which is POSIX-only")
#endif  // _WIN32

// A path of exactly `length` bytes that leads to `target` in the current folder.
std::string longPath(const std::string& target, std::size_t length) {
  std::string path = target;
  while (path.size() + 2 <= length)
    path = "./" + path;
  if (path.size() < length) path = ".//" + path.substr(2);
  return path;
}

TEST(OwnFiles, PathsTooLongForTheSystemAreNotThere) {
  for (const std::string target : {"A.LOG", "common.log"}) {
    Folder f;
    writeFile(f.dir.file("A.LOG"), "160 header\r\n");
    const std::string path = longPath(target, 4098);
    ASSERT_EQ(path.size(), 4098u);
    const auto before = f.contents();
    const RunResult r = runQuorvant(f.dir.path, {path});
    EXPECT_EQ(r.exitCode, 1) << target;
    EXPECT_EQ(r.console, kBanner + "File " + path + " not found!\n") << target;
    EXPECT_EQ(f.contents(), before) << target;
  }
}

#ifndef _WIN32
TEST(OwnFiles, InterruptInsideAnEndlessLine) {
  Folder f;
  RunOptions o;
  double waited = 0;
  o.whileRunning = [&](int pid) { waited = interruptOnceThere(pid, f.dir.file("common.log")); };
  const RunResult r = runQuorvant(f.dir.path, {"/dev/zero"}, o);
  EXPECT_EQ(r.exitCode, 255) << "after " << waited << " s";
  EXPECT_EQ(r.console, kBanner + "^C\n");
  EXPECT_EQ(listDir(f.dir.path), (Names{"BIG.LOG", "CTY.DAT", "QUORVANT.INI"}));
}
#else
QV_SKIPPED_TEST(OwnFiles, InterruptInsideAnEndlessLine,
                "the endless log is /dev/zero and the interrupt is sent with kill")
#endif  // _WIN32

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

#ifndef _WIN32
TEST(OwnFiles, OutOfMemoryIsARuntimeError) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
  Folder f;
  // One record of three million distinct prefixes: far more table than 64 MB.
  std::string country = std::string(69, ' ') + "QQ:\r\n";
  char entry[16];
  for (int i = 0; i < 3000000; ++i) {
    std::snprintf(entry, sizeof entry, "Q%07X,", i);
    if (i % 25 == 0) country += "    ";
    country += entry;
    if (i % 25 == 24) country += "\r\n";
  }
  country += "    QQ;\r\n";
  writeFile(f.dir.file("CTY.DAT"), country);
  RunOptions o;
  o.beforeExec = [] {
    struct rlimit limit = {64u << 20, 64u << 20};
    ::setrlimit(RLIMIT_AS, &limit);
  };
  const RunResult r = runQuorvant(f.dir.path, {"BIG.LOG"}, o);
  EXPECT_EQ(r.exitCode, 203);
  EXPECT_TRUE(isRuntimeError(r.out, "203")) << r.out;
  EXPECT_EQ(listDir(f.dir.path), (Names{"BIG.LOG", "CTY.DAT", "QUORVANT.INI", "QY2BB.sum"}));
}

// Every address-space limit, from the lowest under which the program starts
// up to one under which it finishes: each run either stops with error 203 and
// takes its work files with it, or ends as it does without a limit.
TEST(OwnFiles, EveryMemoryLimitEndsIn203OrTheNormalRun) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
  Folder f;
  writeFile(f.dir.file("CTY.DAT"), readFile(realCountryFile()));
  std::string log;
  const char* calls[] = {"UR5ZZ", "DL1ABC", "SP9XYZ", "OK1XYZ", "K1ABC", "JA1XYZ", "VK2AB"};
  for (int i = 0; i < 2000; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "%s 19-Dec-26 %02d:%02d %3d %-12s KV %3d ZP\r\n",
                  i % 3 == 0 ? " 80CW " : "160SSB", 17 + i / 400, i / 7 % 60, i % 1000,
                  (std::string(calls[i % 7]) + std::to_string(i % 89)).c_str(), i % 1000);
    log += line;
  }
  writeFile(f.dir.file("BIG.LOG"), log);
  const RunResult normal = runQuorvant(f.dir.path, {"BIG.LOG"});
  ASSERT_EQ(normal.exitCode, 0);
  const std::string summary = readFile(f.dir.file("QY2BB.sum"));
  const std::string cabrillo = readFile(f.dir.file("QY2BB.cbr"));
  bool started = false, finished = false;
  int stopped = 0;
  for (rlim_t limit = 1u << 20; limit < (256u << 20) && !finished;
       limit += started ? 16u << 10 : 64u << 10) {
    const std::string what = std::to_string(limit >> 10) + " KiB";
    for (const char* report : {"QY2BB.sum", "QY2BB.cbr"})
      std::remove(f.dir.file(report).c_str());
    RunOptions o;
    o.beforeExec = [limit] {
      struct rlimit l = {limit, limit};
      ::setrlimit(RLIMIT_AS, &l);
    };
    const RunResult r = runQuorvant(f.dir.path, {"BIG.LOG"}, o);
    // The system's loader could not map the program or its libraries ("error
    // while loading shared libraries", or its own "out of memory"): it never
    // started, and wrote nothing of its own. The loader's needs vary from run
    // to run with where it maps them, so this may come above a limit at which
    // the program did start. Below the lowest limit at which the program has
    // started, a limit smaller than the program's file and the loader
    // together kills the loader itself (a signal, 1000 + its number here)
    // before any code of the program runs.
    const bool silent = r.out.empty() && r.console.find("QUORVANT") == std::string::npos;
    const bool notLoaded = silent && (r.exitCode == 127 || (!started && r.exitCode > 1000));
    if (notLoaded) continue;
    started = true;
    if (r.exitCode == 0) {
      finished = true;
      EXPECT_EQ(r.console, normal.console) << what;
      EXPECT_EQ(readFile(f.dir.file("QY2BB.sum")), summary) << what;
      EXPECT_EQ(readFile(f.dir.file("QY2BB.cbr")), cabrillo) << what;
    } else {
      ++stopped;
      EXPECT_EQ(r.exitCode, 203) << what << ": " << r.console;
      EXPECT_TRUE(isRuntimeError(r.out, "203")) << what << ": " << r.out;
    }
    EXPECT_FALSE(fileExists(f.dir.file("common.log"))) << what;
    EXPECT_FALSE(fileExists(f.dir.file("$"))) << what;
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(stopped, 0);
}

// A night large enough for the scoring pass to share out over eight threads,
// under address-space limits from one that fits little more than the
// threads' stacks to one that fits the whole run: whichever threads find no
// memory, and however many at once, each run stops with error 203 and takes
// its work files with it, or ends normally; never a crash.
TEST(OwnFiles, OutOfMemoryOnThePassThreadsEndsIn203) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
  Folder f;
  const std::string country = readFile(realCountryFile());
  writeFile(f.dir.file("CTY.DAT"), country);
  qvbench::LogShape shape;
  shape.qsos = 100000;
  shape.seed = 100000;
  writeFile(f.dir.file("BIG.LOG"),
            qvbench::generateLog(shape, qvbench::prefixesOfCountryFile(country)));
  writeFile(f.dir.file("QUORVANT.INI"), "mycall=QY2BB\r\nmask=" + shape.mask + "\r\n");
  int stopped = 0, finished = 0;
  for (rlim_t mb = 80; mb <= 400; mb += 8) {
    const std::string what = std::to_string(mb) + " MB";
    RunOptions o;
    o.beforeExec = [mb] {
      ::setenv("QUORVANT_THREADS", "8", 1);
      struct rlimit l = {mb << 20, mb << 20};
      ::setrlimit(RLIMIT_AS, &l);
    };
    const RunResult r = runQuorvant(f.dir.path, {"BIG.LOG"}, o);
    if (r.exitCode == 127 && r.out.empty()) continue;  // the loader found no room
    if (r.exitCode == 0) {
      ++finished;
    } else {
      ++stopped;
      EXPECT_EQ(r.exitCode, 203) << what << ": " << r.console;
      EXPECT_TRUE(isRuntimeError(r.out, "203")) << what << ": " << r.out;
    }
    EXPECT_FALSE(fileExists(f.dir.file("common.log"))) << what;
    EXPECT_FALSE(fileExists(f.dir.file("$"))) << what;
  }
  EXPECT_GT(stopped, 0);
  EXPECT_GT(finished, 0);
}
#else
QV_SKIPPED_TEST(OwnFiles, OutOfMemoryIsARuntimeError,
                "memory is limited with setrlimit, which is POSIX-only")
QV_SKIPPED_TEST(OwnFiles, EveryMemoryLimitEndsIn203OrTheNormalRun,
                "memory is limited with setrlimit, which is POSIX-only")
QV_SKIPPED_TEST(OwnFiles, OutOfMemoryOnThePassThreadsEndsIn203,
                "memory is limited with setrlimit, which is POSIX-only")
#endif  // _WIN32

}  // namespace
}  // namespace qvtest
