#include "check/check.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "base/ascii.h"
#include "base/console.h"
#include "base/file_names.h"
#include "base/interrupt.h"
#include "base/line_file.h"
#include "base/parallel.h"
#include "base/refusals.h"
#include "base/stops.h"
#include "check/check_index.h"
#include "check/check_judging.h"
#include "check/check_log.h"
#include "check/check_out.h"
#include "check/cross_check.h"
#include "reports/report_names.h"

namespace qv {

namespace {

// The new file `name` of OUT, open for writing and recorded in `made` with
// the file it is; `lock` keeps `made` while threads make files at once.
std::unique_ptr<LineFile> createOutFile(const FileSystem& fs, CheckMade& made, std::mutex& lock,
                                        const PathName& name) {
  auto file = std::make_unique<LineFile>(fs);
  bindName(*file, name);
  FileIdentity* identity = nullptr;
  {
    const std::lock_guard<std::mutex> hold(lock);
    identity = &made.files.emplace_back(name, FileIdentity{}).second;
  }
  createNew(*file, *identity);
  return file;
}

// Writes `bytes` into the new file `name` of OUT.
void writeOutFile(const FileSystem& fs, CheckMade& made, std::mutex& lock, const PathName& name,
                  std::string_view bytes) {
  const std::unique_ptr<LineFile> file = createOutFile(fs, made, lock, name);
  writeText(*file, bytes);
  closeFile(*file);
}

// `work(i)` for every i below `count` on the helpers of `pool` and this
// thread, before the jobs waiting there when it comes `first`. No item is
// begun once a stop signal is pending, which this thread acts on when all
// have ended.
void onPool(WorkerPool& pool, std::size_t count, const std::function<void(std::size_t)>& work,
            bool first = false) {
  PoolJob job;
  startJob(
      pool, job, count,
      [&work](std::size_t i) {
        if (!interruptPending()) work(i);
      },
      first);
  finishJob(pool, job);
  actOnInterrupt();
}

PathName inFolder(const PathName& folder, std::string_view name) {
  std::string path(folder.view());
  if (!path.empty() && path.back() != '/') path += '/';
  return PathName(path + std::string(name));
}

}  // namespace

bool parseCheckArgs(const CommandLine& words, CheckArgs& args) {
  // The words after --check: the word right after it that begins with
  // "--window" is the window or a wrong argument, never LOGS.
  const bool window = words.count >= 2 && argWord(words, 2).starts_with("--window");
  if (words.count != (window ? 4 : 3)) return false;
  if (window) {
    const std::string_view w = argWord(words, 2);
    if (!w.starts_with("--window=")) return false;
    // By its value, however many leading zeros.
    std::string_view digits = w.substr(9);
    if (digits.empty() || !allDigits(digits)) return false;
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 4) return false;
    int n = 0;
    for (const char ch : digits)
      n = n * 10 + (ch - '0');
    if (n > 1440) return false;
    args.window = n;
  }
  const int next = window ? 3 : 2;
  if (argWord(words, next).empty() || argWord(words, next + 1).empty()) return false;
  args.logs = PathName(argWord(words, next));
  args.out = PathName(argWord(words, next + 1));
  return true;
}

void removeCheckOutput(const FileSystem& fs, const CheckMade& made) {
  std::uint16_t ignored = 0;
  for (auto it = made.files.rbegin(); it != made.files.rend(); ++it)
    eraseIfStill(fs, it->first, it->second);
  if (made.madeStations) fs.removeFolder(inFolder(made.out, "stations"), ignored);
  if (made.madeOut) fs.removeFolder(made.out, ignored);
}

namespace {

// Refuses the check, before anything is made, with "Logs A and B ..." and
// the rest of the line.
[[noreturn]] void refuseLogs(const CheckLog& first, const CheckLog& second, std::string_view rest) {
  consoleWrite("Logs ");
  consoleWrite(first.file);
  consoleWrite(" and ");
  consoleWrite(second.file);
  consoleWriteLine(rest);
  stopRun(kExitRefused);
}

// How many logs of stations from the `from`-th on are made at once on the
// threads: a few hundred at most, and no more than hold
// some 4096 QSOs a thread, so that the texts made at once take little
// memory whatever the size of the logs (one log at least).
std::size_t logsAtOnce(const Contest& c, std::size_t from, unsigned threads) {
  constexpr std::size_t kMostLogs = 256, kQsosOfThread = 4096;
  const std::size_t most = std::max<std::size_t>(threads, 1) * kQsosOfThread;
  std::size_t n = 0, qsos = 0;
  while (from + n < c.stations.size() && n < kMostLogs) {
    qsos += c.logs[c.stations[from + n]].qsos.size();
    if (n > 0 && qsos > most) break;
    ++n;
  }
  return n;
}

// Writes qsos.csv into the new file `name`: each station's lines made on the
// threads, a few hundred stations at a time, and written in order.
void writeQsosCsv(const FileSystem& fs, CheckMade& made, std::mutex& lock, const PathName& name,
                  const Contest& c, unsigned threads, WorkerPool& pool) {
  const std::unique_ptr<LineFile> file = createOutFile(fs, made, lock, name);
  writeText(*file, kQsosCsvHead);
  for (std::size_t from = 0, n = 0; from < c.stations.size(); from += n) {
    n = logsAtOnce(c, from, threads);
    std::vector<std::string> parts(n);
    onPool(pool, n,
           [&](std::size_t i) { appendQsosCsv(c, c.logs[c.stations[from + i]], parts[i]); });
    for (const std::string& part : parts)
      writeText(*file, std::string_view(part));
  }
  closeFile(*file);
}

// Every entry of LOGS, in byte order of its name, each file read on the
// threads (links followed; a folder, a FIFO or any other kind never opened).
void readLogs(const FileSystem& fs, const PathName& logs, unsigned threads, Contest& c) {
  std::vector<std::string> names;
  checkFolderRead(fs.listFolder(logs, [&](std::string_view name) {
    if (name != "." && name != "..") names.emplace_back(name);
  }));
  std::sort(names.begin(), names.end());
  c.logs.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    c.logs[i].file = names[i];
    if (!fs.identityOfPath(inFolder(logs, names[i])).regular) c.logs[i].kind = LogKind::PassedOver;
  }
  consoleWriteLine("Reading the logs ...");
  inParallel(c.logs.size(), threads, [&](std::size_t i) {
    if (c.logs[i].kind == LogKind::PassedOver) return;
    readCheckLog(fs, inFolder(logs, c.logs[i].file), c.logs[i]);
  });
}

// Refuses two logs of one station, or of one report name.
void refuseSharedStations(Contest& c) {
  std::unordered_map<std::string_view, std::size_t> firstOfStation;
  for (std::size_t i = 0; i < c.logs.size(); ++i) {
    const CheckLog& log = c.logs[i];
    if (log.kind != LogKind::Station) continue;
    const auto [it, added] = firstOfStation.emplace(log.station, i);
    if (!added) refuseLogs(c.logs[it->second], log, " are both of " + log.station + "!");
  }
  std::unordered_map<std::string, std::size_t> firstOfName;
  for (std::size_t i = 0; i < c.logs.size(); ++i) {
    CheckLog& log = c.logs[i];
    if (log.kind != LogKind::Station) continue;
    log.reportName =
        std::string(reportFileName(normaliseCallsign(ShortText(log.station)), ".txt").view());
    const auto [it, added] = firstOfName.emplace(log.reportName, i);
    if (!added) refuseLogs(c.logs[it->second], log, " give one report name!");
  }
}

// The logs cross-checked: each QSO's verdict and partner, each log's counts
// of them. Meanwhile the helpers of `pool` judge each log as a station run
// would judge it alone, which the cross-check changes nothing of.
void crossCheckLogs(Contest& c, int window, const CheckJudging& j, WorkerPool& pool,
                    PoolJob& scoring) {
  consoleWriteLine("Judging and cross-checking ...");
  // The station each QSO worked, where it sent a log.
  runOnWorkers(pool, c.stations.size(),
               [&](std::size_t s) { linkWorkedStations(c, c.logs[c.stations[s]]); });
  startJob(pool, scoring, c.stations.size(), [&c, &j](std::size_t s) {
    // A stop signal is acted on once the job's items have ended.
    if (!interruptPending()) judgeScored(c.logs[c.stations[s]], j);
  });
  // The cross-check's own work goes to the helpers before the judging.
  crossCheck(c, window, [&pool](std::size_t n, const std::function<void(std::size_t)>& work) {
    onPool(pool, n, work, true);
  });
  finishJob(pool, scoring);
  actOnInterrupt();
  runOnWorkers(pool, c.stations.size(), [&](std::size_t s) {
    CheckLog& log = c.logs[c.stations[s]];
    for (const CheckQso& q : log.qsos)
      ++log.counts[static_cast<int>(q.verdict)];
  });
  // For each station, the removed QSOs of other logs that name it.
  for (const std::uint32_t l : c.stations) {
    const CheckLog& log = c.logs[l];
    for (std::uint32_t i = 0; i < log.qsos.size(); ++i) {
      const CheckQso& q = log.qsos[i];
      if (!kRemoved[static_cast<int>(q.verdict)]) continue;
      const std::uint32_t named = q.workedStation;
      if (named != kNone && c.stations[named] != l)
        c.logs[c.stations[named]].removedNamingIt.emplace_back(l, i);
    }
  }
}

// OUT, made new and filled. Each log is judged over the QSOs the
// cross-check kept, which makes its page, and its report and page are
// written, on the threads, each log by one; the files of all logs come last.
void writeOut(const FileSystem& fs, const CheckArgs& args, Contest& c, const CheckJudging& j,
              unsigned threads, WorkerPool& pool, CheckMade& made) {
  std::uint16_t error = 0;
  made.out = args.out;
  if (!fs.makeFolder(args.out, error)) stopWithError(error, Where::current());
  made.madeOut = true;
  const PathName stations = inFolder(args.out, "stations");
  if (!fs.makeFolder(stations, error)) stopWithError(error, Where::current());
  made.madeStations = true;
  std::mutex lock;
  // A few hundred logs at a time, so that the pages made at once take
  // little memory however long the logs.
  for (std::size_t from = 0, n = 0; from < c.stations.size(); from += n) {
    n = logsAtOnce(c, from, threads);
    onPool(pool, n, [&, from](std::size_t i) {
      CheckLog& log = c.logs[c.stations[from + i]];
      const std::string page = judgeCheckedWithPage(log, j);
      writeOutFile(fs, made, lock, inFolder(stations, log.reportName),
                   stationReport(c, log, args.window));
      const std::string_view name(log.reportName);
      writeOutFile(fs, made, lock,
                   inFolder(stations, std::string(name.substr(0, name.size() - 4)) + ".html"),
                   page);
    });
  }
  // The committee's report and the results page are made on two helpers
  // while this thread and the others write the CSV files.
  PoolJob texts;
  std::string report, index;
  startJob(pool, texts, 2, [&](std::size_t i) {
    if (interruptPending()) return;
    if (i == 0) report = committeeReport(c, args.window);
    if (i == 1) index = indexPage(c, args.window);
  });
  try {
    writeOutFile(fs, made, lock, inFolder(args.out, "results.csv"), resultsCsv(c));
    writeQsosCsv(fs, made, lock, inFolder(args.out, "qsos.csv"), c, threads, pool);
  } catch (...) {
    // The job ends before it goes; the first failure is this one.
    try {
      finishJob(pool, texts);
    } catch (...) {
    }
    throw;
  }
  finishJob(pool, texts);
  actOnInterrupt();
  writeOutFile(fs, made, lock, inFolder(args.out, "report.txt"), report);
  writeOutFile(fs, made, lock, inFolder(args.out, "index.html"), index);
}

}  // namespace

CheckCounts runCheck(const FileSystem& fs, const CheckArgs& args, const PathName& countryFile,
                     unsigned threads, CheckMade& made) {
  if (threads == 0) threads = coresOfMachine();
  if (!fs.isFolder(args.logs)) {
    consoleLine3("Folder ", args.logs.view(), " not found!");
    stopRun(kExitRefused);
  }
  std::uint16_t error = 0;
  const bool outThere = entryExists(fs, args.out, error);
  checkFolderRead(error);
  if (outThere) refuseOverwrite(args.out.view());
  Contest c;
  readLogs(fs, args.logs, threads, c);
  refuseSharedStations(c);
  numberStations(c);
  const auto judging = std::make_unique<CheckJudging>();
  if (std::any_of(c.stations.begin(), c.stations.end(),
                  [&](std::uint32_t l) { return !c.logs[l].qsos.empty(); }))
    readCountryFile(fs, countryFile, judging->country);
  setCheckJudging(*judging);
  // After what its helpers work on: they end before it goes.
  PoolJob scoring;
  WorkerPool pool;
  startWorkers(pool, threads);
  crossCheckLogs(c, args.window, *judging, pool, scoring);
  writeOut(fs, args, c, *judging, threads, pool, made);
  CheckCounts counts;
  counts.logs = static_cast<std::uint32_t>(c.stations.size());
  for (const std::uint32_t l : c.stations)
    counts.qsos += c.logs[l].qsos.size();
  return counts;
}

}  // namespace qv
