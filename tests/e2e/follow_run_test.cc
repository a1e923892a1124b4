// The built program following a night: after each step of a growing log its
// reports are those of a fresh station run on a copy of the logs, a signal
// between runs ends it with the number of its runs, and a log that is gone,
// back, or no plain file only makes one run stop.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/interrupt.h"
#include "contest_folder.h"
#include "fake_file_system.h"
#include "faulty_run.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <csignal>
#endif

namespace qvtest {
namespace {

const std::string kPageSettings = kUsualSettings + "page=yes\r\n";

// The page of a followed night without what only a followed night's page has.
std::string withoutLive(std::string page) {
  const std::string refresh = "<meta http-equiv=\"refresh\" content=\"30\"/>\n";
  const std::size_t r = page.find(refresh);
  if (r != std::string::npos) page.erase(r, refresh.size());
  const std::size_t at = page.find("<table id=\"live\">");
  if (at != std::string::npos) {
    const std::string end = "</table>\n";
    page.erase(at, page.find(end, at) + end.size() - at);
  }
  return page;
}

// Waits, for at most `seconds`, until `ready` holds.
bool waitUntil(const std::function<bool()>& ready, double seconds = 20) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready();
}

void append(const std::string& path, const std::string& bytes) {
  writeFile(path, (fileExists(path) ? readFile(path) : std::string()) + bytes);
}

// The reports of a folder, the page without what only a followed night's
// page has; all empty before the page is there.
struct Reports {
  std::string sum, cbr, page;
  bool operator==(const Reports&) const = default;
};
Reports reportsIn(const ContestFolder& f) {
  Reports r;
  if (!fileExists(f.dir.file("QY2BB.html"))) return r;
  r.sum = f.read("QY2BB.sum");
  r.cbr = f.read("QY2BB.cbr");
  r.page = withoutLive(f.read("QY2BB.html"));
  return r;
}

// The reports of a fresh station run of the built program on a copy of the
// followed folder's logs.
Reports freshRunOn(const std::vector<std::string>& logs, const ContestFolder& followed) {
  ContestFolder copy(kPageSettings, ContestFolder::exampleFile("CTY.DAT"));
  for (const std::string& log : logs)
    copy.put(log, followed.read(log));
  const RunResult r = copy.run(logs);
  EXPECT_EQ(r.exitCode, 0) << r.console;
  return reportsIn(copy);
}

// The follow run in the test's own process on `logs` while `drive` changes
// them on a thread of its own and then asks it to end, as Ctrl-C does.
RunResult followWhile(const ContestFolder& f, const std::vector<std::string>& logs,
                      const std::function<void()>& drive) {
  return runInChild(f.dir.path, [&] {
    std::vector<const char*> argv = {"quorvant", "--follow"};
    for (const std::string& log : logs)
      argv.push_back(log.c_str());
    qv::RunSetup setup;
    setup.console = qv::ConsoleKind::Plain;
    std::thread driver([&] {
      drive();
      qv::interruptFlag = qv::kInterruptSignal;
    });
    const int code = qv::runProgram(static_cast<int>(argv.size()), argv.data(), setup);
    driver.join();
    return code;
  });
}

TEST(Follow, EveryRunWritesTheReportsOfAFreshRunAsTheLogsGrow) {
  ContestFolder f(kPageSettings, ContestFolder::exampleFile("CTY.DAT"));
  const std::vector<std::string> logs = {"NIGHT.LOG", "NIGHT.adi", "NIGHT.cbr"};
  f.put("NIGHT.LOG", "QSO log of QY2BB\r\n");
  f.put("NIGHT.adi", "ADIF export\n<EOH>\n");
  f.put("NIGHT.cbr", "START-OF-LOG: 3.0\nCALLSIGN: QY2BB\n");
  // A QSO for each log in turn, as three loggers would write them.
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"NIGHT.LOG", "160SSB 19-Dec-26 17:02   1 UR5ZZ        KV   1 ZP\r\n"},
      {"NIGHT.adi",
       "<CALL:5>UT7AA<BAND:4>160m<MODE:3>SSB<QSO_DATE:8>20261219<TIME_ON:4>1706"
       "<STX:1>2<STX_STRING:2>KV<SRX:2>12<SRX_STRING:2>ZP<EOR>\n"},
      {"NIGHT.cbr", "QSO:  1830 PH 2026-12-19 1710 QY2BB 59 3 KV SP9XYZ 59 5 KR\n"},
      {"NIGHT.LOG", " 80SSB 19-Dec-26 17:20   4 DL1ABC       KV   7 NW\r\n"},
      {"NIGHT.adi",
       "<CALL:5>EW1AA<BAND:3>80m<MODE:3>SSB<QSO_DATE:8>20261219<TIME_ON:4>1722"
       "<STX:1>5<SRX:1>9<SRX_STRING:2>MI<EOR>\n"},
  };
  // Whether the followed folder came to hold each step's reports as a fresh
  // run writes them, and whether work files were left between runs: the
  // driver's findings, in a file, for the run may be a child process.
  TempDir findings;
  const std::string found = findings.file("found");
  const RunResult r = followWhile(f, logs, [&] {
    std::string text;
    Reports before;
    for (std::size_t i = 0; i <= steps.size(); ++i) {
      if (i > 0) append(f.dir.file(steps[i - 1].first), steps[i - 1].second);
      const Reports expected = freshRunOn(logs, f);
      // Each step changes the summary: no step is matched by the reports of the one before.
      text += expected.sum != before.sum ? "new " : "same ";
      text += waitUntil([&] { return reportsIn(f) == expected; }) ? "matched\n" : "differs\n";
      before = expected;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool left = fileExists(f.dir.file("common.log")) || fileExists(f.dir.file("$"));
    text += left ? "work files left\n" : "no work files\n";
    writeFile(found, text);
  });
  std::string all;
  for (std::size_t i = 0; i <= steps.size(); ++i)
    all += "new matched\n";
  EXPECT_EQ(readFile(found), all + "no work files\n");
  EXPECT_EQ(r.exitCode, 0) << r.console;
  const std::string last = "^C\nFollowed " + std::to_string(1 + steps.size()) + " runs.\n";
  ASSERT_GE(r.console.size(), last.size());
  EXPECT_EQ(r.console.substr(r.console.size() - last.size()), last) << r.console;
  // Each run's closing line, then its status line. The logs are joined in
  // their order: 160, 80, 160, 80 and 160 m, and the night's latest QSO, on
  // 80 m at 17:22, is the hour's third band change.
  EXPECT_NE(r.console.find("Claimed score 50 from 5 of 5 QSO's: QY2BB.sum, QY2BB.cbr and "
                           "QY2BB.html written.\nLive: 50 from 5 of 5 QSO's; band changes this "
                           "hour 3 of 15; next band change free at 17:27.\n"),
            std::string::npos)
      << r.console;
}

#ifndef _WIN32

TEST(Follow, ASignalBetweenRunsEndsItWithTheNumberOfRuns) {
  struct Case {
    int signal;
    std::string end;
  };
  for (const Case& c : {Case{SIGINT, "^C\nFollowed 1 runs.\n"}, Case{SIGTERM, "Followed 1 runs.\n"},
                        Case{SIGHUP, "Followed 1 runs.\n"}}) {
    ContestFolder f;
    f.put("NIGHT.LOG", "160CW  19-Dec-26 21:30  12 QQ2AB        KV  15 VL\r\n");
    RunOptions options;
    options.whileRunning = [&](int pid) {
      waitUntil([&] { return fileExists(f.dir.file("QY2BB.cbr")); });
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      ::kill(pid, c.signal);
    };
    const RunResult r = f.run({"--follow", "NIGHT.LOG"}, options);
    EXPECT_EQ(r.exitCode, 0) << c.signal;
    ASSERT_GE(r.console.size(), c.end.size());
    EXPECT_EQ(r.console.substr(r.console.size() - c.end.size()), c.end) << r.console;
  }
}

TEST(Follow, ALogReplacedByAFifoIsNeverWaitedOn) {
  ContestFolder f;
  const std::string log = f.dir.file("NIGHT.LOG");
  f.put("NIGHT.LOG", "160CW  19-Dec-26 21:30  12 QQ2AB        KV  15 VL\r\n");
  RunOptions options;
  options.whileRunning = [&](int pid) {
    waitUntil([&] { return fileExists(f.dir.file("QY2BB.cbr")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A FIFO in its place: the run refuses it at once rather than wait for a writer.
    std::remove(log.c_str());
    ::mkfifo(log.c_str(), 0600);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ::kill(pid, SIGTERM);
  };
  const RunResult r = f.run({"--follow", "NIGHT.LOG"}, options);
  // The last run stopped on the FIFO: its exit code is the follow's.
  EXPECT_EQ(r.exitCode, 5) << r.console;
  EXPECT_NE(r.out.find("Runtime error 005"), std::string::npos) << r.out;
  const std::string end = "Followed 2 runs.\n";
  ASSERT_GE(r.console.size(), end.size());
  EXPECT_EQ(r.console.substr(r.console.size() - end.size()), end) << r.console;
}

#else
QV_SKIPPED_TEST(Follow, ASignalBetweenRunsEndsItWithTheNumberOfRuns, "signals are sent with kill")
QV_SKIPPED_TEST(Follow, ALogReplacedByAFifoIsNeverWaitedOn, "FIFOs are POSIX")
#endif

TEST(Follow, ALogRemovedOnlyStopsARunAndIsFollowedAgainWhenPutBack) {
  ContestFolder f;
  const std::string log = f.dir.file("NIGHT.LOG");
  const std::string first = "160CW  19-Dec-26 21:30  12 QQ2AB        KV  15 VL\r\n";
  f.put("NIGHT.LOG", first);
  TempDir findings;
  const std::string found = findings.file("found");
  const RunResult r = followWhile(f, {"NIGHT.LOG"}, [&] {
    waitUntil([&] { return fileExists(f.dir.file("QY2BB.cbr")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Removed: the next run stops as a station run on a missing log does.
    std::remove(log.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // Put back, one QSO more: the reports follow it.
    f.put("NIGHT.LOG", first + "160CW  19-Dec-26 21:40  13 QQ3CD        KV  16 VL\r\n");
    const bool back =
        waitUntil([&] { return f.read("QY2BB.cbr").find("QQ3CD") != std::string::npos; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writeFile(found, back ? "back" : "not back");
  });
  EXPECT_EQ(readFile(found), "back");
  EXPECT_EQ(r.exitCode, 0) << r.console;
  EXPECT_NE(r.console.find("File NIGHT.LOG not found!"), std::string::npos) << r.console;
  const std::string end = "^C\nFollowed 3 runs.\n";
  ASSERT_GE(r.console.size(), end.size());
  EXPECT_EQ(r.console.substr(r.console.size() - end.size()), end) << r.console;
}

TEST(Follow, ASignalWithinARunEndsItAsItEndsThatRun) {
  struct Case {
    int signal, exitCode;
    bool caret;
  };
  for (const Case& c : {Case{2, 255, true}, Case{15, 143, false}, Case{1, 129, false}}) {
    ContestFolder f;
    f.put("NIGHT.LOG", "160CW  19-Dec-26 21:30  12 QQ2AB        KV  15 VL\r\n");
    Faults faults;
    faults.trigger = "common.log";
    faults.then = Faults::Then::Signal;
    faults.signal = c.signal;
    const RunResult r = runWithFaults(f.dir.path, faults, {"--follow", "NIGHT.LOG"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.signal;
    EXPECT_EQ(r.console.find("^C\n") != std::string::npos, c.caret) << r.console;
    EXPECT_EQ(r.console.find("Followed"), std::string::npos) << r.console;
    EXPECT_FALSE(fileExists(f.dir.file("common.log")));
  }
}

TEST(Follow, AUsageErrorOrARefusalOfTheFirstRunEndsItAtOnce) {
  ContestFolder f("name=nobody\r\n");
  f.put("NIGHT.LOG", "160CW  19-Dec-26 21:30  12 QQ2AB        KV  15 VL\r\n");
  const RunResult noCall = f.run({"--follow", "NIGHT.LOG"});
  EXPECT_EQ(noCall.exitCode, 1);
  EXPECT_NE(noCall.console.find("Please check your call in INI file!"), std::string::npos);
  const RunResult noLog = f.run({"--follow"});
  EXPECT_EQ(noLog.exitCode, 1);
  EXPECT_NE(noLog.console.find("USAGE: QUORVANT <FILENAME>"), std::string::npos);
  EXPECT_EQ(noLog.console.find("Followed"), std::string::npos);
}

}  // namespace
}  // namespace qvtest
