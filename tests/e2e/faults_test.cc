// Runs that go wrong: a full disk, files vanishing under the run, folders that
// cannot be written, Ctrl-C, closed output streams and hostile input. Each ends
// in its stated exit code and message, with the files the failure leaves.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/interrupt.h"
#include "e2e/contest_folder.h"
#include "e2e/expected.h"
#include "fake_file_system.h"
#include "faulty_run.h"
#include "log_generator.h"
#include "run/run.h"
#include "test_support.h"

namespace qvtest {
namespace {

using Names = std::vector<std::string>;

const char* kCompactMask = "111222333333333444445556666666666667788899";
const std::string& kStandardMask = kUsualMask;

bool isRuntimeError(const std::string& out, const std::string& number) {
  return std::regex_match(
      out, std::regex("Runtime error " + number + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\n"));
}

// 2000 QSO lines of 42 characters; no country file entry fits, so every row
// is "CHK" (54 bytes with its line end) and the work file stays empty. The
// joined log takes 88 KB, the rows 108 KB, the Cabrillo QSO lines 156 KB.
struct CompactFolder {
  TempDir dir;
  CompactFolder() {
    writeFile(dir.file("QUORVANT.INI"),
              std::string("mycall=QY2BB\r\nmask=") + kCompactMask + "\r\n");
    writeFile(dir.file("CTY.DAT"), "");
    std::string log;
    for (int i = 0; i < 2000; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "160SSB19-Dec-2617:%02d001QQ%04d      KV005ZP\r\n", i % 60,
                    i);
      log += line;
    }
    writeFile(dir.file("A.LOG"), log);
  }
};

// The program's code run in a child in `dir` on a file system with `faults`.
RunResult runWithFaults(const std::string& dir, Faults& faults) {
  return runWithFaults(dir, faults, {"A.LOG"});
}

TEST(Faults, DiskFullOrAFailedWrite) {
  struct Case {
    std::string file;
    std::int64_t writable;  // negative: the write of that number fails
    std::uint16_t error;
    Names left;
  } cases[] = {
      // The joined log's second buffer of 64 KiB cannot be written.
      {"common.log", -2, 162, {"A.LOG", "CTY.DAT", "QUORVANT.INI"}},
      {"common.log", 16384, 101, {"A.LOG", "CTY.DAT", "QUORVANT.INI"}},
      {"QY2BB.sum", 96 * 1024, 101, {"A.LOG", "CTY.DAT", "QUORVANT.INI", "QY2BB.sum"}},
      {"QY2BB.sum", 300, 162, {"A.LOG", "CTY.DAT", "QUORVANT.INI", "QY2BB.sum"}},
      {"QY2BB.cbr",
       128 * 1024,
       101,
       {"A.LOG", "CTY.DAT", "QUORVANT.INI", "QY2BB.cbr", "QY2BB.sum"}},
  };
  for (const Case& c : cases) {
    const std::string what = c.file + " holding " + std::to_string(c.writable);
    CompactFolder f;
    Faults faults;
    faults.fullFile = c.file;
    faults.writableBytes = c.writable;
    if (c.writable < 0) faults.failingWrite = static_cast<int>(-c.writable);
    faults.writeError = c.error;
    const RunResult r = runWithFaults(f.dir.path, faults);
    char number[8];
    std::snprintf(number, sizeof number, "%03d", c.error);
    EXPECT_EQ(r.exitCode, c.error) << what;
    EXPECT_TRUE(isRuntimeError(r.out, number)) << what << ": " << r.out;
    EXPECT_EQ(listDir(f.dir.path), c.left) << what;
    if (fileExists(f.dir.file("QY2BB.sum")) && c.file == "QY2BB.sum") {
      // The rows written before the disk filled up, and no tail.
      const std::string summary = readFile(f.dir.file("QY2BB.sum"));
      EXPECT_EQ(summary.size(), static_cast<std::size_t>(c.writable)) << what;
      EXPECT_EQ(summary.find("Total score"), std::string::npos) << what;
    }
    if (c.file == "QY2BB.cbr") {
      EXPECT_NE(readFile(f.dir.file("QY2BB.sum")).find("Total score: 0"), std::string::npos);
      EXPECT_EQ(readFile(f.dir.file("QY2BB.cbr")).find("END-OF-LOG:"), std::string::npos);
    }
  }
}

// The settings, the example's country file and a generated log A.LOG of
// `qsos` QSOs of known stations in `dir`.
void writeCountedNight(const TempDir& dir, int qsos) {
  const std::string country = readFile(sourceDir() + "/examples/CTY.DAT");
  writeFile(dir.file("QUORVANT.INI"),
            std::string("mycall=QY2BB\r\nmask=") + kStandardMask + "\r\n");
  writeFile(dir.file("CTY.DAT"), country);
  qvbench::LogShape shape;
  shape.qsos = qsos;
  shape.unknownCall = 0;
  writeFile(dir.file("A.LOG"),
            qvbench::generateLog(shape, qvbench::prefixesOfCountryFile(country)));
}

// A folder whose log of counted QSOs fills the summary, the work file and the
// Cabrillo log past their first 64 KiB buffers.
struct CountedFolder {
  TempDir dir;
  CountedFolder() { writeCountedNight(dir, 20000); }
};

TEST(Faults, FilesThatVanishOrAreReplacedDuringTheRun) {
  using Then = Faults::Then;
  struct Case {
    std::string target;
    Then then;
    std::string trigger;
    int exitCode;
    Names left;  // besides the contest's own files
  } cases[] = {
      // The kept files are closed at the end of the pass: their names must
      // still lead to them.
      {"$", Then::Vanish, "QY2BB.sum", 2, {"$", "OTHER", "QY2BB.sum"}},
      {"QY2BB.sum", Then::Vanish, "QY2BB.sum", 2, {"OTHER", "QY2BB.sum"}},
      // Another file in the work file's place is somebody else's.
      {"$", Then::Replace, "QY2BB.sum", 5, {"$", "OTHER", "QY2BB.sum"}},
      // The joined log is opened again for the Cabrillo pass, and erased at
      // the end only while its name leads to the file the run made.
      {"common.log",
       Then::Replace,
       "QY2BB.sum",
       5,
       {"OTHER", "QY2BB.cbr", "QY2BB.sum", "common.log"}},
      {"common.log",
       Then::Replace,
       "QY2BB.cbr",
       5,
       {"OTHER", "QY2BB.cbr", "QY2BB.sum", "common.log"}},
  };
  for (const Case& c : cases) {
    const std::string what = c.target + (c.then == Then::Vanish ? " vanishing" : " replaced") +
                             " while " + c.trigger + " grows";
    CountedFolder f;
    const std::string other = "somebody else's file\r\n";
    writeFile(f.dir.file("OTHER"), other);
    Faults faults;
    faults.trigger = c.trigger;
    faults.afterBytes = 300;
    faults.then = c.then;
    faults.target = c.target;
    faults.replacement = "OTHER";
    const RunResult r = runWithFaults(f.dir.path, faults);
    char number[8];
    std::snprintf(number, sizeof number, "%03d", c.exitCode);
    EXPECT_EQ(r.exitCode, c.exitCode) << what;
    EXPECT_TRUE(isRuntimeError(r.out, number)) << what << ": " << r.out;
    Names left = c.left;
    for (const char* own : {"A.LOG", "CTY.DAT", "QUORVANT.INI"})
      left.push_back(own);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(listDir(f.dir.path), left) << what;
    // The file that took a work file's name is never written or erased.
    EXPECT_EQ(readFile(f.dir.file("OTHER")), other) << what;
  }
}

TEST(Faults, StopSignalsAtEveryPhase) {
  struct Case {
    std::string trigger;
    bool onRead;
    int signal;
    int exitCode;
    Names left;  // besides the contest's own files
  } cases[] = {
      {"A.LOG", true, qv::kInterruptSignal, 255, {}},
      {"QY2BB.sum", false, qv::kInterruptSignal, 255, {"QY2BB.sum"}},
      {"QY2BB.cbr", false, qv::kInterruptSignal, 255, {"QY2BB.cbr", "QY2BB.sum"}},
      {"QY2BB.sum", false, qv::kTerminateSignal, 143, {"QY2BB.sum"}},
      {"QY2BB.cbr", false, qv::kHangUpSignal, 129, {"QY2BB.cbr", "QY2BB.sum"}},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.signal) + " while " + c.trigger + " moves";
    CountedFolder f;
    Faults faults;
    faults.trigger = c.trigger;
    faults.onRead = c.onRead;
    faults.afterBytes = c.onRead ? 65536 : 300;
    faults.then = Faults::Then::Signal;
    faults.signal = c.signal;
    const RunResult r = runWithFaults(f.dir.path, faults);
    EXPECT_EQ(r.exitCode, c.exitCode) << what;
    EXPECT_EQ(r.out, "") << what;
    // Past the scoring pass, its progress line has been written.
    const std::string progress = c.trigger == "QY2BB.cbr" ? "20000 QSO's done.\n" : "";
    EXPECT_EQ(r.console, kBanner + progress + (c.signal == qv::kInterruptSignal ? "^C\n" : ""))
        << what;
    Names left = c.left;
    for (const char* own : {"A.LOG", "CTY.DAT", "QUORVANT.INI"})
      left.push_back(own);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(listDir(f.dir.path), left) << what;
  }
}

#ifndef _WIN32
// A folder with a long log of counted QSOs, long enough for the test to act
// while the scoring pass runs.
struct LongRunFolder {
  TempDir dir;
  LongRunFolder() { writeCountedNight(dir, 300000); }
  // Waits until `name` holds more than `bytes`, then does `act`; false when the
  // run ended first.
  bool when(const std::string& name, std::size_t bytes, int pid, const std::function<void()>& act) {
    // Long enough for a slow build (the sanitizers') to get there.
    for (int i = 0; i < 200000; ++i) {
      struct stat st;
      if (::stat(dir.file(name).c_str(), &st) == 0 &&
          static_cast<std::size_t>(st.st_size) > bytes) {
        act();
        return true;
      }
      if (::kill(pid, 0) != 0) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }
};

#endif  // _WIN32

#ifndef _WIN32
// What takes a work file's name: made at `path` (which does not exist yet).
enum class Kind { File, Fifo, Socket, Folder, Link };
void makeEntry(Kind kind, const std::string& path, const std::string& bytes) {
  switch (kind) {
    case Kind::File:
      writeFile(path, bytes);
      return;
    case Kind::Fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      return;
    case Kind::Socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path);
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      ::close(fd);  // the socket's entry stays
      return;
    }
    case Kind::Folder:
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
      return;
    case Kind::Link:
      makeLink("OTHER", path);
      return;
  }
}

TEST(Faults, WorkFilesReplacedDuringTheRun) {
  struct Case {
    std::string replaced;
    std::string when;  // the report whose growth starts the replacement
    Kind kind;
    Names left;
  } cases[] = {
      // The Cabrillo pass opens the joined log again and finds another file,
      // whatever its kind; a FIFO is not waited on.
      {"common.log",
       "QY2BB.sum",
       Kind::File,
       {"A.LOG", "CTY.DAT", "OTHER", "QUORVANT.INI", "QY2BB.cbr", "QY2BB.sum", "common.log"}},
      {"common.log",
       "QY2BB.sum",
       Kind::Fifo,
       {"A.LOG", "CTY.DAT", "OTHER", "QUORVANT.INI", "QY2BB.cbr", "QY2BB.sum", "common.log"}},
      {"common.log",
       "QY2BB.sum",
       Kind::Socket,
       {"A.LOG", "CTY.DAT", "OTHER", "QUORVANT.INI", "QY2BB.cbr", "QY2BB.sum", "common.log"}},
      {"common.log",
       "QY2BB.sum",
       Kind::Folder,
       {"A.LOG", "CTY.DAT", "OTHER", "QUORVANT.INI", "QY2BB.cbr", "QY2BB.sum", "common.log"}},
      {"common.log",
       "QY2BB.sum",
       Kind::Link,
       {"A.LOG", "CTY.DAT", "OTHER", "QUORVANT.INI", "QY2BB.cbr", "QY2BB.sum", "common.log"}},
      // The joined log is open for the Cabrillo pass; the erase at the end
      // finds another file.
      {"common.log",
       "QY2BB.cbr",
       Kind::File,
       {"A.LOG", "CTY.DAT", "OTHER", "QUORVANT.INI", "QY2BB.cbr", "QY2BB.sum", "common.log"}},
      // The work file is kept open through the pass; its close finds another
      // entry in its place.
      {"$",
       "QY2BB.sum",
       Kind::File,
       {"$", "A.LOG", "CTY.DAT", "OTHER", "QUORVANT.INI", "QY2BB.sum"}},
      {"$",
       "QY2BB.sum",
       Kind::Fifo,
       {"$", "A.LOG", "CTY.DAT", "OTHER", "QUORVANT.INI", "QY2BB.sum"}},
      {"$",
       "QY2BB.sum",
       Kind::Socket,
       {"$", "A.LOG", "CTY.DAT", "OTHER", "QUORVANT.INI", "QY2BB.sum"}},
      {"$",
       "QY2BB.sum",
       Kind::Folder,
       {"$", "A.LOG", "CTY.DAT", "OTHER", "QUORVANT.INI", "QY2BB.sum"}},
      {"$",
       "QY2BB.sum",
       Kind::Link,
       {"$", "A.LOG", "CTY.DAT", "OTHER", "QUORVANT.INI", "QY2BB.sum"}},
  };
  const char* kKinds[] = {"a file", "a FIFO", "a socket", "a folder", "a link"};
  for (const Case& c : cases) {
    const std::string what = c.replaced + " taken by " + kKinds[static_cast<int>(c.kind)] +
                             " while " + c.when + " grows";
    LongRunFolder f;
    const std::string other = "somebody else's file\r\n";
    writeFile(f.dir.file("OTHER"), other);
    bool acted = false;
    RunOptions o;
    o.whileRunning = [&](int pid) {
      acted = f.when(c.when, 300, pid, [&] {
        // In one step where the kind allows it (a folder cannot take a
        // file's name by a rename).
        if (c.kind == Kind::Folder) {
          ::unlink(f.dir.file(c.replaced).c_str());
          makeEntry(c.kind, f.dir.file(c.replaced), other);
          return;
        }
        makeEntry(c.kind, f.dir.file("OTHER.NEW"), other);
        ::rename(f.dir.file("OTHER.NEW").c_str(), f.dir.file(c.replaced).c_str());
      });
    };
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = runQuorvant(f.dir.path, {"A.LOG"}, o);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(acted) << what;
    EXPECT_EQ(r.exitCode, 5) << what << " after " << seconds << " s";
    EXPECT_TRUE(isRuntimeError(r.out, "005")) << what << ": " << r.out;
    // What took the work file's name is never erased, nor anything it leads to.
    EXPECT_EQ(listDir(f.dir.path), c.left) << what;
    EXPECT_EQ(readFile(f.dir.file("OTHER")), other) << what;
    if (c.kind == Kind::File) {
      EXPECT_EQ(readFile(f.dir.file(c.replaced)), other) << what;
    }
  }
}

// Waits until the process `pid` catches SIGINT (its signal handler is in place).
void waitForInterruptHandler(int pid) {
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  for (int i = 0; i < 20000; ++i) {
    const std::string text = readFile(status);
    const std::size_t at = text.find("SigCgt:");
    if (at == std::string::npos) return;  // no /proc: the signal comes when it comes
    const unsigned long long caught = std::stoull(text.substr(at + 7), nullptr, 16);
    if ((caught >> (SIGINT - 1) & 1) != 0) return;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

TEST(Faults, SecondInterruptWhileTheRunStops) {
  // Many arguments keep the run in its checks when the signals come.
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"), std::string("mycall=QY2BB\r\nmask=") + kStandardMask);
  writeFile(dir.file("CTY.DAT"), "");
  writeFile(dir.file("A.LOG"), "160SSB 19-Dec-26 18:00   1 QQ1QQ        KV   5 ZP\r\n");
  const std::vector<std::string> args(50000, "A.LOG");
  for (int attempt = 0; attempt < 10; ++attempt) {
    RunOptions o;
    o.whileRunning = [&](int pid) {
      waitForInterruptHandler(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ::kill(pid, SIGINT);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      ::kill(pid, SIGINT);
    };
    const RunResult r = runQuorvant(dir.path, args, o);
    EXPECT_EQ(r.exitCode, 255) << attempt;
    // One "^C" whatever the second signal. On a busy machine the first may
    // come before the empty line under the banner, whose writing acts on it.
    const std::string bannerLine = kBanner.substr(0, kBanner.size() - 1);
    EXPECT_TRUE(r.console == kBanner + "^C\n" || r.console == bannerLine + "^C\n")
        << attempt << ": " << r.console;
    EXPECT_EQ(listDir(dir.path), (Names{"A.LOG", "CTY.DAT", "QUORVANT.INI"})) << attempt;
  }
}
#else
QV_SKIPPED_TEST(Faults, WorkFilesReplacedDuringTheRun,
                "replacing a file another process holds open is POSIX behaviour")
QV_SKIPPED_TEST(Faults, SecondInterruptWhileTheRunStops,
                "signals are sent with kill, which is POSIX-only")
#endif  // _WIN32

#ifndef _WIN32
TEST(Faults, SignalsDuringTheScoringPass) {
  struct Case {
    int signal;
    int exitCode;
    std::string console;
  } cases[] = {
      {SIGINT, 255, kBanner + "^C\n"},
      {SIGTERM, 143, kBanner},
      {SIGHUP, 129, kBanner},
  };
  for (const Case& c : cases) {
    LongRunFolder f;
    bool acted = false;
    RunOptions o;
    o.whileRunning = [&](int pid) {
      acted = f.when("QY2BB.sum", 300, pid, [&] { ::kill(pid, c.signal); });
    };
    const RunResult r = runQuorvant(f.dir.path, {"A.LOG"}, o);
    ASSERT_TRUE(acted) << c.signal;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.signal;
    EXPECT_EQ(r.out, "") << c.signal;
    EXPECT_EQ(r.console, c.console) << c.signal;
    // The work files go; the rows judged so far are kept, whole, without the tail.
    EXPECT_EQ(listDir(f.dir.path), (Names{"A.LOG", "CTY.DAT", "QUORVANT.INI", "QY2BB.sum"}))
        << c.signal;
    const std::string summary = readFile(f.dir.file("QY2BB.sum"));
    EXPECT_EQ(summary.find("Total score"), std::string::npos) << c.signal;
    EXPECT_EQ(summary.substr(summary.size() - 2), "\r\n") << c.signal;
  }
}
#else
QV_SKIPPED_TEST(Faults, SignalsDuringTheScoringPass,
                "signals are sent with kill, which is POSIX-only")
#endif  // _WIN32

#ifndef _WIN32
// A copy of the program run as the unprivileged user on A.LOG in `dir`, whose
// mode is `mode` for the run.
RunResult runAsNobodyIn(const TempDir& dir, mode_t mode) {
  ::chmod(dir.path.c_str(), mode);
  TempDir programDir;
  RunOptions o;
  o.beforeExec = dropRootPrivileges;
  o.binary = programCopyFor(programDir);
  const RunResult r = runQuorvant(dir.path, {"A.LOG"}, o);
  ::chmod(dir.path.c_str(), 0755);
  return r;
}

TEST(Faults, FolderThatCannotBeWritten) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"), "mycall=QY2BB\r\n");
  writeFile(dir.file("CTY.DAT"), "");
  writeFile(dir.file("A.LOG"), "");
  const std::string unreachable = whyAnotherUserCannotReach(dir.path);
  if (!unreachable.empty()) GTEST_SKIP() << unreachable;
  const RunResult r = runAsNobodyIn(dir, 0555);
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_TRUE(isRuntimeError(r.out, "005")) << r.out;
  EXPECT_EQ(listDir(dir.path), (Names{"A.LOG", "CTY.DAT", "QUORVANT.INI"}));
}
#else
QV_SKIPPED_TEST(Faults, FolderThatCannotBeWritten,
                "an unwritable folder needs an unprivileged POSIX user")
#endif  // _WIN32

#ifndef _WIN32
TEST(Faults, FolderThatCannotBeRead) {
  // A folder that may be written and entered but not listed: no name in it
  // can be matched without regard to case, and that is the error, never a
  // file not found and never a run that goes on.
  struct Case {
    std::string what;
    Names files;
  } cases[] = {
      {"a COMMON.LOG there", {"quorvant.ini", "cty.dat", "A.LOG", "COMMON.LOG"}},
      {"the settings in upper case", {"QUORVANT.INI", "CTY.DAT", "A.LOG"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& name : c.files)
      writeFile(dir.file(name),
                name == "quorvant.ini" || name == "QUORVANT.INI" ? "mycall=QY2BB\r\n" : "");
    const std::string unreachable = whyAnotherUserCannotReach(dir.path);
    if (!unreachable.empty()) GTEST_SKIP() << unreachable;
    const RunResult r = runAsNobodyIn(dir, 0733);
    if (r.exitCode == 125) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(r.exitCode, 5) << c.what;
    EXPECT_TRUE(isRuntimeError(r.out, "005")) << c.what << ": " << r.out;
    Names sorted = c.files;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listDir(dir.path), sorted) << c.what;
  }
}
#else
QV_SKIPPED_TEST(Faults, FolderThatCannotBeRead,
                "a folder that cannot be listed needs an "
                "unprivileged POSIX user")
#endif  // _WIN32

TEST(Faults, LogThatIsADirectory) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"), "mycall=QY2BB\r\n");
  writeFile(dir.file("CTY.DAT"), "");
  std::filesystem::create_directory(dir.file("LOGS"));
  std::filesystem::create_directory(dir.file("NONE"));
  const RunResult missing = runQuorvant(dir.path, {"LOGS"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.console, kBanner + "File LOGS not found!\n");
  // "NONE" is never searched for; opening the directory fails.
  const RunResult none = runQuorvant(dir.path, {"NONE"});
  EXPECT_EQ(none.exitCode, 5);
  EXPECT_TRUE(isRuntimeError(none.out, "005")) << none.out;
}

TEST(Faults, ClosedOutputStreams) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"),
            std::string("mycall=QY2BB\r\nmask=") + kStandardMask + "\r\n");
  writeFile(dir.file("CTY.DAT"), std::string(69, ' ') + "QQ:\r\n    QQ;\r\n");
  writeFile(dir.file("A.LOG"), "160SSB 19-Dec-26 18:00   1 QQ1QQ        KV   5 ZP\r\n");
  RunOptions o;
  o.closeOutput = true;
  EXPECT_EQ(runQuorvant(dir.path, {"A.LOG"}, o).exitCode, 0);
  EXPECT_NE(readFile(dir.file("QY2BB.sum")).find("Total score: 12"), std::string::npos);
  EXPECT_NE(readFile(dir.file("QY2BB.cbr")).find("END-OF-LOG:"), std::string::npos);
  EXPECT_EQ(runQuorvant(dir.path, {"NONE"}, o).exitCode, 2);
  EXPECT_EQ(runQuorvant(dir.path, {}, o).exitCode, 1);
}

// A run that ends normally writes both reports whole.
void expectCompleteRun(const RunResult& r, const TempDir& dir, const std::string& call,
                       const std::string& what) {
  EXPECT_EQ(r.exitCode, 0) << what << ": " << r.out;
  const std::string summary = readFile(dir.file(call + ".sum"));
  const std::string cabrillo = readFile(dir.file(call + ".cbr"));
  EXPECT_NE(summary.find("\r\nTotal score: "), std::string::npos) << what;
  EXPECT_EQ(cabrillo.substr(cabrillo.size() - 13), "END-OF-LOG:\r\n") << what;
  EXPECT_FALSE(fileExists(dir.file("common.log"))) << what;
  EXPECT_FALSE(fileExists(dir.file("$"))) << what;
}

TEST(HostileInput, RandomBytesLongLinesAndOddSettings) {
  std::mt19937 rng(99);
  auto bytes = [&](std::size_t n, const std::string& alphabet) {
    std::string s(n, '\0');
    for (char& c : s)
      c = alphabet.empty() ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
    return s;
  };
  const std::string country = readFile(sourceDir() + "/examples/CTY.DAT");
  static const char kFieldBytes[] = "0123456789 :-abcXYZ\0\x1a\r\n\x80\xff";
  const std::string fieldBytes(kFieldBytes, sizeof kFieldBytes - 1);
  for (int round = 0; round < 4; ++round) {
    TempDir dir;
    writeFile(dir.file("QUORVANT.INI"), std::string("mycall=QY2BB\r\nmask=") + kStandardMask +
                                            "\r\n160-1-round=" + bytes(2, "0168 \x01") + "\r\n");
    writeFile(dir.file("CTY.DAT"), round % 2 == 0 ? country : bytes(5000, ""));
    // Random bytes, NUL bytes among them; QSO-like lines with random fields;
    // a line of 100,000 characters.
    std::string log = bytes(20000, "");
    for (int i = 0; i < 300; ++i) {
      log += std::string(i % 2 == 0 ? "160" : " 80") + bytes(60, fieldBytes) + "\r\n";
    }
    log += std::string(100000, 'x') + "\r\n" + bytes(5000, "");
    writeFile(dir.file("A.LOG"), log);
    writeFile(dir.file("B.LOG"), std::string(1, '\0') + "160" + std::string(300, '\0'));
    expectCompleteRun(runQuorvant(dir.path, {"A.LOG", "B.LOG"}), dir, "QY2BB",
                      "round " + std::to_string(round));
  }
}

TEST(HostileInput, CountryFileOfOneEndlessLine) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"),
            std::string("mycall=QY2BB\r\nmask=") + kStandardMask + "\r\n");
  writeFile(dir.file("CTY.DAT"), std::string(20 * 1024 * 1024, 'Q'));
  writeFile(dir.file("A.LOG"), "160SSB 19-Dec-26 18:00   1 QQ1QQ        KV   5 ZP\r\n");
  const RunResult r = runQuorvant(dir.path, {"A.LOG"});
  expectCompleteRun(r, dir, "QY2BB", "endless line");
  EXPECT_NE(readFile(dir.file("QY2BB.sum")).find("QQ1QQ        KV001 ZP005   0   0   0  CHK"),
            std::string::npos);
}

TEST(HostileInput, SettingsWithControlCharacters) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"),
            std::string("mycall=q\x01y/2\0b\x7f\r\nname=\x1b[2J\x07\r\n", 29) +
                "category=\x1a\r\nmask=" + kStandardMask + "\r\n");
  writeFile(dir.file("CTY.DAT"), "");
  writeFile(dir.file("A.LOG"), "");
  const RunResult r = runQuorvant(dir.path, {"A.LOG"});
  // Bytes below 32 and "/" become "_" in the report names; the Ctrl-Z ends the
  // settings file inside the category line, so no mask is read.
  const std::string call = std::string("Q_Y_2_B\x7f");
  expectCompleteRun(r, dir, call, "control characters");
  EXPECT_NE(readFile(dir.file(call + ".cbr")).find(std::string("NAME: \x1b[2J\x07\r\n")),
            std::string::npos);
}

#ifndef _WIN32
// Writes `total` bytes of one long line after another into a FIFO.
void feed(const std::string& fifo, std::size_t total, std::size_t lineBytes) {
  const int fd = ::open(fifo.c_str(), O_WRONLY);
  if (fd < 0) return;
  std::string chunk(1 << 20, 'x');
  for (std::size_t end = lineBytes; end <= chunk.size(); end += lineBytes)
    chunk.replace(end - 2, 2, "\r\n");
  for (std::size_t done = 0; done < total; done += chunk.size()) {
    if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) break;
  }
  ::close(fd);
}

#endif  // _WIN32

#ifndef _WIN32
TEST(HostileInput, GigabyteLogRunsInConstantMemory) {
  long peak[2] = {0, 0};
  // The small log in lines of 4 KiB, the large one in lines of a megabyte:
  // both have more lines than the run takes at once.
  const std::size_t sizes[2] = {8u << 20, 1u << 30};
  const std::size_t lineBytes[2] = {4u << 10, 1u << 20};
  for (int i = 0; i < 2; ++i) {
    TempDir dir;
    writeFile(dir.file("QUORVANT.INI"), "mycall=QY2BB\r\n");
    writeFile(dir.file("CTY.DAT"), "");
    ASSERT_EQ(::mkfifo(dir.file("BIG.LOG").c_str(), 0644), 0);
    std::thread writer(feed, dir.file("BIG.LOG"), sizes[i], lineBytes[i]);
    const RunResult r = runQuorvant(dir.path, {"BIG.LOG"});
    writer.join();
    EXPECT_EQ(r.exitCode, 0) << r.out;
    peak[i] = r.peakKb;
  }
  // A thousand megabytes more input, and no more memory than for eight, but
  // for the pages it comes in: a station run's heap is backed by pages of
  // 2 MiB where the system gives them, and one more of them is no growth.
  EXPECT_LT(peak[1] - peak[0], 4096) << peak[0] << " KB, then " << peak[1] << " KB";
}
#else
QV_SKIPPED_TEST(HostileInput, GigabyteLogRunsInConstantMemory,
                "the log is fed through a FIFO, which is POSIX-only")
#endif  // _WIN32

}  // namespace
}  // namespace qvtest
