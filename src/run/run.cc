#include "run/run.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "base/ascii.h"
#include "base/interrupt.h"
#include "base/parallel.h"
#include "base/refusals.h"
#include "base/stops.h"
#include "base/system.h"
#include "built_sources.h"
#include "check/check.h"
#include "contest/calendar.h"
#include "contest/field_model.h"
#include "country/country.h"
#include "decode/dispatch.h"
#include "join/join.h"
#include "reports/cabrillo.h"
#include "reports/page.h"
#include "reports/report_names.h"
#include "reports/summary.h"
#include "run/scoring_pass.h"
#include "scoring/judge.h"
#include "scoring/minute_stamp.h"
#include "scoring/run_totals.h"
#include "scoring/work_file.h"
#include "settings/settings.h"

namespace qv {

namespace {

// One line that fits an 80-column screen.
constexpr const char* kBanner =
    "QUORVANT " QUORVANT_VERSION " - 160/80 m contest Cabrillo converter (c) 2026 QUORVANT authors";
constexpr const char* kVersion = "QUORVANT " QUORVANT_VERSION "\n";
constexpr const char* kHelp =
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

// The files of a run in the current folder: the two it must find, the two it
// opens them by, and its work files.
constexpr const char* kCountryFile = "CTY.DAT";
constexpr const char* kSettingsFile = "QUORVANT.INI";
constexpr const char* kCountryFileOpened = "cty.dat";
constexpr const char* kSettingsFileOpened = "quorvant.ini";
constexpr const char* kCombinedLog = "common.log";
constexpr const char* kWorkFile = "$";
constexpr const char* kWhereLookedFor =
    "It is looked for in the current folder, then in the folders of PATH.";

// The work files this run made, by the files they are, so that a stop erases
// them and nothing else.
struct MadeWorkFiles {
  FileIdentity combinedLog;
  FileIdentity workFile;
};

// Everything one run keeps, from the command line to the open reports.
struct RunState {
  explicit RunState(const FileSystem& files)
      : fs(files), output(fs), input(fs), pass(fs, kWorkFile) {}
  const FileSystem& fs;
  CommandLine words;
  Settings settings;
  ShortText mask;   // the run's mask
  LineRules rules;  // how the lines are cut, made once from the settings and the run's mask
  PathName summaryName, cabrilloName, pageName;
  LineFile output;
  LineFile input;
  MadeWorkFiles made;
  std::vector<JoinedLog> logs;  // one per log of the command line
  bool anyQsoLine = false;      // in any of them
  // What the scoring pass makes: the totals, the counted QSOs, the rows, the
  // Cabrillo lines, the page's QSOs, what the contester is warned of.
  PassOutputs pass;
  // Whether the page's file is begun and not yet whole.
  bool pageUnfinished = false;
  FileIdentity pageMade;  // the file the page is written into
  // The committee's check.
  unsigned threads = 0;
  CheckMade checkMade;
  // A run of a followed night.
  bool live = false;
};

[[noreturn]] void showUsage() {
  consoleWriteLine("USAGE: QUORVANT <FILENAME>");
  consoleWriteLine("");
  consoleWriteLine("FILENAME: The name of your log file");
  stopRun(kExitRefused);
}

// Ends the run with exit code 1 when the callsign is empty or begins with a blank.
void checkCallsign(const ShortText& callsign) {
  if (!callsign.empty() && callsign.at(1) != ' ') return;
  consoleWriteLine("Please check your call in INI file!");
  consoleWriteLine("QUORVANT.INI needs a line mycall=YOURCALL.");
  stopRun(kExitRefused);
}

// Refuses, with exit code 1, a file the run reads (each log, then the settings
// and the country file) that is, or would become, a file the run writes.
void checkReadFilesNotWritten(const RunState& st, NameCache& names) {
  struct Written {
    PathName name;
    FileIdentity file;
  };
  Written all[] = {
      {kCombinedLog, {}},    {kWorkFile, {}},   {st.summaryName, {}},
      {st.cabrilloName, {}}, {st.pageName, {}},
  };
  // The page is one of them only when it is asked for.
  const std::span<Written> written(all, st.settings.page ? 5 : 4);
  std::uint16_t error = 0;
  for (Written& w : written) {
    w.file = identityOf(st.fs, w.name, error, &names);
    checkFolderRead(error);
  }
  const FileIdentity here = identityOf(st.fs, ".", error);
  checkFolderRead(error);
  // A file read is one the run writes when both are one file on disk, or when
  // no file of its name exists yet and the name is one the run creates here.
  auto isWritten = [&](const PathName& read) {
    const FileIdentity file = identityOf(st.fs, read, error, &names);
    checkFolderRead(error);
    if (file.exists) {
      for (const Written& w : written) {
        if (sameFile(file, w.file)) return true;
      }
      return false;
    }
    const CreatedAt at = whereCreated(st.fs, read, error, &names);
    checkFolderRead(error);
    if (!at.found || !sameFile(at.folder, here)) return false;
    for (const Written& w : written) {
      if (sameNameCaseBlind(at.lastPart.view(), w.name.view())) return true;
    }
    return false;
  };
  for (int i = 1; i <= st.words.count; ++i) {
    actOnInterrupt();
    if (isWritten(PathName(argWord(st.words, i)))) refuseOverwrite(argWord(st.words, i));
  }
  if (isWritten(PathName(kSettingsFileOpened))) refuseOverwrite(kSettingsFile);
  if (isWritten(PathName(kCountryFileOpened))) refuseOverwrite(kCountryFile);
}

// Refuses, with exit code 1, a run that finds an entry by the name of a work
// file: it is not the run's own.
void checkWorkFilesAbsent(const FileSystem& fs, NameCache& names) {
  // Whatever is there by these names is somebody else's: a file, a folder, a link.
  for (const char* name : {kCombinedLog, kWorkFile}) {
    std::uint16_t error = 0;
    const bool there = entryExists(fs, name, error, &names);
    checkFolderRead(error);
    if (there) refuseOverwrite(name);
  }
}

void createWorkFile(RunState& st) {
  bindName(st.output, kWorkFile);
  createNew(st.output, st.made.workFile);
  closeFile(st.output);
}

// Opens the joined log (the file `made`) for reading through `input`.
void openJoinedLog(LineFile& input, const FileIdentity& made) {
  bindName(input, kCombinedLog);
  expectFile(input, made);
  openRead(input);
}

// Every QSO judged: its country looked up, its summary row written and the
// count shown.
void runPass(RunState& st) {
  st.pass.workFile.made = st.made.workFile;
  st.pass.rows.name = st.summaryName;
  const PassInputs in{st.settings, st.rules, PathName(kCountryFileOpened), st.anyQsoLine,
                      passThreads(st.threads)};
  openJoinedLog(st.input, st.made.combinedLog);
  runScoringPass(st.fs, in, st.pass, st.input);
}

// The Cabrillo log: its header, a pass over the joined log that writes the QSO
// lines, and its last line.
void writeCabrilloLog(RunState& st) {
  writeCabrilloHeader(st.output, st.cabrilloName, st.settings, st.pass.totals.score);
  // The lines kept by the scoring pass as they lie in its blocks.
  writeTexts(st.output, st.pass.cabrillo.lines);
  if (st.pass.cabrillo.full) {
    // The QSOs past those the scoring pass kept the lines of, from the joined log.
    std::uint64_t qsos = 0;
    openJoinedLog(st.input, st.made.combinedLog);
    forEachLine(st.input, [&](const ShortText& line) {
      dispatchLine(line, st.rules, [&](const QsoFields& q) {
        if (++qsos > st.pass.cabrillo.kept) writeQsoLine(st.output, q, st.settings.myCall);
      });
    });
  }
  writeCabrilloTrailer(st.output);
}

// The station page, after the Cabrillo log; a run that stops while it is
// written erases it.
void writePage(RunState& st) {
  st.pass.night.station = std::string(withoutTrailingBlanks(st.settings.myCall.view()));
  st.pass.night.category = st.settings.category.str();
  st.pass.night.contest = st.settings.contest.str();
  st.pass.night.totals = st.pass.totals;
  st.pass.night.live = st.live;
  st.pass.night.mark = st.pass.live;
  // The map is drawn around the station's own country.
  if (st.pass.country.loaded) {
    const ShortText myCall(withoutTrailingBlanks(st.settings.myCall.view()));
    st.pass.night.home = countryPlaceOf(st.pass.country, countryRecordOf(st.pass.country, myCall));
  }
  bindName(st.output, st.pageName);
  st.pageUnfinished = true;
  openWrite(st.output);
  st.pageMade = identityOfOpen(st.output);
  writePageOf(
      st.pass.night, [&st](std::string_view piece) { writeText(st.output, piece); },
      passThreads(st.threads));
  closeFile(st.output);
  st.pageUnfinished = false;
}

// A console line of the pieces, each written whole.
void consoleLineOf(std::initializer_list<std::string_view> pieces) {
  consoleStartLine();
  for (const std::string_view piece : pieces)
    consoleWrite(piece);
  consoleWriteLine("");
}

// What the join found of the log of command-line word `i` (from 1).
const JoinedLog& logOf(const RunState& st, int i) {
  return st.logs[static_cast<std::size_t>(i - 1)];
}

// Each ADIF or Cabrillo log that names another station than the settings'.
void writeOtherStations(const RunState& st) {
  const std::string_view myCall = withoutTrailingBlanks(st.settings.myCall.view());
  for (int i = 1; i <= st.words.count; ++i) {
    const JoinedLog& log = logOf(st, i);
    if (log.form == LogForm::Dos || !log.namesStation || log.station == myCall) continue;
    consoleLineOf({"Log ", argWord(st.words, i), " is of ", log.station,
                   ", QUORVANT.INI has mycall=", myCall, "."});
  }
}

// The warnings of each log given: without QSO lines, with QSOs not read, with
// fields longer than their columns.
void writeLogWarnings(const RunState& st) {
  for (int i = 1; i <= st.words.count; ++i) {
    if (!logOf(st, i).anyQsoLine) consoleLineOf({"No QSO lines in ", argWord(st.words, i), "."});
  }
  for (int i = 1; i <= st.words.count; ++i) {
    const JoinedLog& log = logOf(st, i);
    if (log.notJoined == 0) continue;
    consoleLineOf({std::to_string(log.notJoined), " QSO's of ", argWord(st.words, i),
                   " not read (another band or no callsign), the first QSO ",
                   std::to_string(log.firstNotJoined), "."});
  }
  for (int i = 1; i <= st.words.count; ++i) {
    const JoinedLog& log = logOf(st, i);
    if (log.cut == 0) continue;
    consoleLineOf({"Field longer than its columns in ", std::to_string(log.cut),
                   " QSO's, the first in QSO ", std::to_string(log.firstCut), " of ",
                   argWord(st.words, i), "."});
  }
}

// The fields the run's mask has no columns for, when there are any.
void writeMaskWarning(const RunState& st) {
  bool missing[9] = {};
  bool anyMissing = false;
  for (int digit = 1; digit <= 9; ++digit) {
    missing[digit - 1] =
        st.mask.view().find(static_cast<char>('0' + digit)) == std::string_view::npos;
    anyMissing = anyMissing || missing[digit - 1];
  }
  if (!anyMissing) return;
  consoleStartLine();
  consoleWrite("The mask has no columns for ");
  const char* separator = "";
  for (int digit = 1; digit <= 9; ++digit) {
    if (!missing[digit - 1]) continue;
    consoleWrite(separator);
    consoleWrite(kFieldModel[digit].name);
    separator = ", ";
  }
  consoleWriteLine(".");
}

// " in N QSO's, the first in line L of LOG." of `n`: the log and the place
// in it of the joined log's line of its first QSO, a DOS log's line or the
// QSO of an ADIF or Cabrillo log as its file numbers them.
std::string countAndPlaceOf(const RunState& st, const Noted& n) {
  std::uint64_t line = n.firstLine;
  int log = 1;
  while (log < st.words.count && line > logOf(st, log).lines) {
    line -= logOf(st, log).lines;
    ++log;
  }
  const bool dos = logOf(st, log).form == LogForm::Dos;
  return " in " + std::to_string(n.count) +
         (dos ? " QSO's, the first in line " : " QSO's, the first in QSO ") +
         std::to_string(dos ? line : qsoNumberOf(logOf(st, log), line)) + " of " +
         std::string(argWord(st.words, log)) + ".";
}

// The judge's notes, each with the place of its first QSO.
void writeNotes(const RunState& st) {
  for (int k = 0; k < kNoteKinds; ++k) {
    const Noted& n = st.pass.notes[k];
    if (n.count != 0) consoleLineOf({kNoteTexts[k], countAndPlaceOf(st, n)});
  }
}

// Why QSOs did not count: a line for each cause that some QSO has, in the
// order of the rules, with the place of its first QSO.
void writeCauses(const RunState& st) {
  for (int c = 1; c < kCauses; ++c) {
    const Noted& n = st.pass.causes[c];
    if (n.count == 0) continue;
    consoleLineOf({"Not counted (", remarkText(kRemarkOfCause[c]).view(), "): ", kCauseWords[c],
                   countAndPlaceOf(st, n)});
  }
}

// The warnings of a complete run, one console line each, in their order: the
// logs that gave no QSO line, the QSOs of ADIF and Cabrillo logs not read or
// with a field cut, the fields the mask has no columns for, the kinds of QSO
// whose date, time, mode, band or sent number is not what the contest
// expects, and QSOs of more than one night.
void writeWarnings(const RunState& st) {
  writeOtherStations(st);
  writeLogWarnings(st);
  writeMaskWarning(st);
  writeNotes(st);
  if (st.pass.dates.seen.count() > 1) {
    int first = 0, last = NightDates::kPlaces - 1;
    while (!st.pass.dates.seen.test(static_cast<std::size_t>(first)))
      ++first;
    while (!st.pass.dates.seen.test(static_cast<std::size_t>(last)))
      --last;
    consoleLineOf({"QSO's of ", std::to_string(st.pass.dates.seen.count()), " dates, from ",
                   NightDates::dateOf(first), " to ", NightDates::dateOf(last),
                   ": each night is a contest of its own, score it apart."});
  }
  writeCauses(st);
}

// The last console line of a complete run: the claimed score, the QSOs
// counted and judged, and the reports written.
void writeClosingLine(const RunState& st) {
  consoleStartLine();
  consoleWrite("Claimed score ");
  consoleWrite(std::to_string(st.pass.totals.score));
  consoleWrite(" from ");
  consoleWrite(std::to_string(sumOfSix(st.pass.totals.qsosPerBand)));
  consoleWrite(" of ");
  consoleWrite(std::to_string(st.pass.totals.rowsDone));
  consoleWrite(" QSO's: ");
  consoleWrite(st.summaryName.view());
  if (st.settings.page) {
    consoleWrite(", ");
    consoleWrite(st.cabrilloName.view());
    consoleWrite(" and ");
    consoleWrite(st.pageName.view());
  } else {
    consoleWrite(" and ");
    consoleWrite(st.cabrilloName.view());
  }
  consoleWriteLine(" written.");
}

// The committee's check: `quorvant --check [--window=N] LOGS OUT`.
void runCheckSequence(RunState& st) {
  CheckArgs args;
  if (!parseCheckArgs(st.words, args)) {
    consoleWriteLine("USAGE: QUORVANT --check [--window=N] <LOGS> <OUT>");
    stopRun(kExitRefused);
  }
  checkFilePresent(st.fs, kCountryFile, kWhereLookedFor);
  sys::keepLargeBlocksInHeaps();
  // All cores unless the threads are asked for.
  const CheckCounts counts =
      runCheck(st.fs, args, kCountryFileOpened, threadsAsked(st.threads), st.checkMade);
  consoleStartLine();
  consoleLineOf({"Checked ", std::to_string(counts.logs), " logs, ", std::to_string(counts.qsos),
                 " QSO's: ", args.out.view(), " written."});
}

// Large pages for a pass on one thread alone: there they save a fifth of
// the run's time, but a large page is cleared whole by the thread that first
// touches it, which on a virtual machine whose host took the memory back
// holds the run's own thread for milliseconds while its helpers wait.
void takeMemoryForThePass(const RunState& st) {
  if (passThreads(st.threads) == 1) sys::takeMemoryInLargePages();
}

void runSequence(RunState& st) {
  clearScreen();
  consoleWriteLine(kBanner);
  consoleWriteLine("");
  if (st.words.count >= 1 && argWord(st.words, 1) == "--check") {
    // A committee's check is no night to follow.
    if (st.live) showUsage();
    return runCheckSequence(st);
  }
  if (st.words.count == 0) showUsage();
  takeMemoryForThePass(st);
  checkFilePresent(st.fs, kCountryFile, kWhereLookedFor);
  checkFilePresent(st.fs, kSettingsFile, kWhereLookedFor);
  st.settings = readSettings(st.fs, kSettingsFileOpened);
  checkCallsign(st.settings.myCall);
  st.summaryName = reportFileName(st.settings.myCall, ".sum");
  st.cabrilloName = reportFileName(st.settings.myCall, ".cbr");
  st.pageName = reportFileName(st.settings.myCall, ".html");
  {
    NameCache names;
    checkReadFilesNotWritten(st, names);
    checkWorkFilesAbsent(st.fs, names);
  }
  // Every line of the run is cut by the mask the QSOs of ADIF and Cabrillo
  // logs were written in.
  st.mask = joinLogs(st.words, st.settings.mask, kCombinedLog, st.output, st.input,
                     st.made.combinedLog, st.logs, st.live, passThreads(st.threads));
  st.rules = lineRulesOf(st.settings, st.mask);
  st.anyQsoLine = std::any_of(st.logs.begin(), st.logs.end(),
                              [](const JoinedLog& log) { return log.anyQsoLine; });
  // Room for the page's QSOs of the joined lines at once: growing it copied
  // them all again.
  if (st.settings.page) {
    std::uint64_t joinedLines = 0;
    for (const JoinedLog& log : st.logs)
      joinedLines += log.lines;
    st.pass.night.qsos.reserve(static_cast<std::size_t>(joinedLines));
    // A QSO's texts take some 40 bytes.
    st.pass.night.texts.reserve(static_cast<std::size_t>(joinedLines) * 48);
  }
  createWorkFile(st);

  writeSummaryHeader(st.output, st.summaryName);
  runPass(st);
  writeSummaryTail(st.output, st.summaryName, st.pass.totals);

  writeCabrilloLog(st);
  if (st.settings.page) writePage(st);

  // Only the files the run made, if the names still lead to them.
  bindName(st.output, kWorkFile);
  expectFile(st.output, st.made.workFile);
  eraseFile(st.output);
  bindName(st.output, kCombinedLog);
  expectFile(st.output, st.made.combinedLog);
  eraseFile(st.output);

  writeWarnings(st);
  writeClosingLine(st);
}

}  // namespace

namespace {

// The sources whose numbers in the run-time error message were given out
// first, and keep them; every other source of the program follows them in
// the order the build lists it.
constexpr std::string_view kFirstSources[] = {
    "line_file.cc", "run.cc",       "settings.cc", "country.cc", "judge.cc", "summary.cc",
    "cabrillo.cc",  "work_file.cc", "dispatch.cc", "stops.cc",   "main.cc",
};

// Every source once: the first ones, then the rest of the build's.
struct SourceTable {
  std::string_view names[std::size(kFirstSources) + std::size(kBuiltSources)];
  std::size_t count = 0;
  constexpr SourceTable() {
    for (const std::string_view name : kFirstSources)
      names[count++] = name;
    for (const std::string_view name : kBuiltSources) {
      bool seen = false;
      for (std::size_t i = 0; i < count; ++i)
        seen = seen || names[i] == name;
      if (!seen) names[count++] = name;
    }
  }
};
constexpr SourceTable kSourceTable;

}  // namespace

std::uint16_t runSourceNumber(std::string_view fileName) {
  return sourceNumberOf(fileName,
                        std::span<const std::string_view>(kSourceTable.names, kSourceTable.count));
}

int stopForWantOfMemory(const char* file, int line) {
  const RunStop stop{kOutOfMemory, true, file, static_cast<std::uint16_t>(line)};
  return finishStop(stop, runSourceNumber(stop.sourceFile));
}

// The console's status line of a followed night's run that ended well.
std::string liveStatusOf(const RunState& st) {
  const LiveMark& m = st.pass.live;
  if (!m.any) return {};
  const RunTotals& t = st.pass.totals;
  const std::string nextFree = clockOfStamp(nextFreeChangeOf(m));
  return "Live: " + std::to_string(t.score) + " from " + std::to_string(sumOfSix(t.qsosPerBand)) +
         " of " + std::to_string(t.rowsDone) + " QSO's; band changes this hour " +
         std::to_string(m.bandChangesInHour) + " of 15; next band change free at " + nextFree + ".";
}

namespace {
// The state of a run whose memory the process's end takes back, kept where a
// leak checker still finds it.
RunState* runLeftToTheSystem = nullptr;
}  // namespace

StationRun runStation(int argc, const char* const* argv, const RunSetup& setup, bool live) {
  openConsole(setup.console);
  RunStop stop;
  StationRun ran;
  std::unique_ptr<RunState> st;
  try {
    st = std::make_unique<RunState>(setup.files != nullptr ? *setup.files : systemFileSystem());
    st->words = commandLineOf(argc, argv);
    st->threads = setup.threads;
    st->live = live;
    runSequence(*st);
    if (live) ran.status = liveStatusOf(*st);
  } catch (const RunStop& s) {
    stop = s;
  } catch (const std::bad_alloc&) {
    // The tables that grow with the country file and the log found no memory.
    stop = RunStop{kOutOfMemory, true, __FILE__, __LINE__};
  }
  if (stop.exitCode != kExitDone && st) {
    // A run that stops takes its work files with it; its reports stay as far
    // as they were written.
    for (LineFile* f : {&st->pass.workFile.file, &st->pass.rows.file, &st->output, &st->input})
      abandonFile(*f);
    eraseIfStill(st->fs, kWorkFile, st->made.workFile);
    eraseIfStill(st->fs, kCombinedLog, st->made.combinedLog);
    removeCheckOutput(st->fs, st->checkMade);
    // Only the page's own file, found as it was opened.
    if (st->pageUnfinished) eraseIfStill(st->fs, st->pageName, st->pageMade);
  }
  if (setup.endsProcess && !live && stop.exitCode == kExitDone) {
    runLeftToTheSystem = st.release();
  }
  st.reset();
  if (stop.exitCode != kExitDone) ran.status.clear();
  ran.bySignal = !stop.runtimeError && (stop.exitCode == kExitInterrupted ||
                                        stop.exitCode == kExitSignalBase + kHangUpSignal ||
                                        stop.exitCode == kExitSignalBase + kTerminateSignal);
  ran.exitCode = finishStop(stop, runSourceNumber(stop.sourceFile));
  return ran;
}

int runProgram(int argc, const char* const* argv, const RunSetup& setup) {
  openClosedStandardStreams();
  // Asked for help or the version alone: nothing is cleared, checked or made.
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "-h") {
      return writeStandardOutput(kHelp) ? kExitDone : kExitRefused;
    }
    if (only == "--version") return writeStandardOutput(kVersion) ? kExitDone : kExitRefused;
  }
  if (argc >= 2 && std::string_view(argv[1]) == "--follow") return runFollow(argc, argv, setup);
  std::unique_ptr<sys::SignalGuard> signals;
  try {
    signals = std::make_unique<sys::SignalGuard>();
  } catch (const std::bad_alloc&) {
    return stopForWantOfMemory(__FILE__, __LINE__);
  }
  const int code = runStation(argc, argv, setup, false).exitCode;
  signals.reset();
  return code;
}

}  // namespace qv
