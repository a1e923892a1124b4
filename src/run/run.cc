#include "run/run.h"

#include <new>

#include "base/command_line.h"
#include "base/file_names.h"
#include "base/interrupt.h"
#include "base/stops.h"
#include "country/country.h"
#include "reports/cabrillo.h"
#include "reports/report_names.h"
#include "reports/summary.h"
#include "scoring/judge.h"
#include "scoring/run_totals.h"
#include "settings/settings.h"

namespace qv {

namespace {

// One line that fits an 80-column screen.
constexpr const char* kBanner =
    "QUORVANT " QUORVANT_VERSION " - 160/80 m contest Cabrillo converter (c) 2026 QUORVANT authors";
constexpr const char* kVersion = "QUORVANT " QUORVANT_VERSION "\n";
constexpr const char* kHelp =
    "USAGE: QUORVANT <FILENAME> [<FILENAME> ...]\n"
    "\n"
    "Scores the logs of the 160 m and 80 m contest and writes CALL.sum and CALL.cbr\n"
    "into the current folder, which holds QUORVANT.INI and CTY.DAT.\n"
    "\n"
    "  --help, -h   show this text\n"
    "  --version    show the version\n";
constexpr const char* kCombinedLog = "common.log";
constexpr const char* kWorkFile = "$";
constexpr int kOutOfMemory = 203;

// Everything a run keeps starts zero or empty.
void resetProgramState() {
  ioResult() = 0;
  settings() = Settings{};
  runTotals() = RunTotals{};
  forgetCountryFile();
  startScoringPass();
}

// The work files this run made, by the files they are, so that a stop erases
// them and nothing else.
struct MadeWorkFiles {
  FileIdentity combinedLog;
  FileIdentity workFile;
};

// A console line of three pieces, each written whole.
void consoleLine3(std::string_view a, std::string_view b, std::string_view c) {
  consoleWrite(a);
  consoleWrite(b);
  consoleWriteLine(c);
}

[[noreturn]] void refuseOverwrite(std::string_view shown) {
  consoleLine3("File ", shown, " would be overwritten!");
  stopRun(1);
}

void createWorkFile(LineFile& output, MadeWorkFiles& made) {
  bindName(output, kWorkFile);
  made.workFile = createNew(output);
  checkIo();
  closeFile(output);
  checkIo();
}

void runSequence(LineFile& output, LineFile& input, MadeWorkFiles& made) {
  clearScreen();
  resetRunTotals();
  consoleWriteLine(kBanner);
  consoleWriteLine("");
  if (argCount() == 0) showUsage();
  checkFilePresent("CTY.DAT");
  checkFilePresent("QUORVANT.INI");
  readSettings();
  checkCallsign(settings().myCall);
  {
    NameCache names;
    checkReadFilesNotWritten(names);
    checkWorkFilesAbsent(names);
  }
  joinLogs(output, input, made.combinedLog);
  createWorkFile(output, made);

  writeSummaryHeader(output);
  startScoringPass();
  runLogPass(kCombinedLog, PassMode::Scoring, input, output);
  endScoringPass();
  writeSummaryTail(output);

  writeCabrilloLog(output, input);

  bindName(output, kWorkFile);
  eraseFile(output);
  checkIo();
  bindName(output, kCombinedLog);
  eraseFile(output);
  checkIo();
}

}  // namespace

void showUsage() {
  consoleWriteLine("USAGE: QUORVANT <FILENAME>");
  consoleWriteLine("");
  consoleWriteLine("FILENAME: The name of your log file");
  stopRun(1);
}

void checkFilePresent(std::string_view name) {
  if (name.empty() || name == "NONE") return;
  const std::optional<std::string_view> path = environmentValue("PATH");
  const PathName found = findAlongPath(PathName(name), path.value_or(std::string_view()));
  if (!found.empty()) return;
  consoleLine3("File ", name, " not found!");
  stopRun(1);
}

void checkCallsign(const ShortText& callsign) {
  if (!callsign.empty() && callsign.at(1) != ' ') return;
  consoleWriteLine("Please check your call in INI file!");
  stopRun(1);
}

void checkReadFilesNotWritten(NameCache& names) {
  struct Written {
    PathName name;
    FileIdentity file;
  };
  Written written[] = {
      {kCombinedLog, {}},
      {kWorkFile, {}},
      {reportFileName(settings().myCall, ".sum"), {}},
      {reportFileName(settings().myCall, ".cbr"), {}},
  };
  for (Written& w : written)
    w.file = identityOf(w.name, &names);
  const FileIdentity here = identityOf(".");
  // A file read is one the run writes when both are one file on disk, or when
  // no file of its name exists yet and the name is one the run creates here.
  auto isWritten = [&](const PathName& read) {
    const FileIdentity file = identityOf(read, &names);
    if (file.exists) {
      for (const Written& w : written) {
        if (sameFile(file, w.file)) return true;
      }
      return false;
    }
    const CreatedAt at = whereCreated(read, &names);
    if (!at.found || !sameFile(at.folder, here)) return false;
    for (const Written& w : written) {
      if (sameNameCaseBlind(at.lastPart.view(), w.name.view())) return true;
    }
    return false;
  };
  for (int i = 1; i <= argCount(); ++i) {
    actOnInterrupt();
    if (isWritten(PathName(argWord(i)))) refuseOverwrite(argWord(i));
  }
  if (isWritten(PathName("quorvant.ini"))) refuseOverwrite("QUORVANT.INI");
  if (isWritten(PathName("cty.dat"))) refuseOverwrite("CTY.DAT");
}

void checkWorkFilesAbsent(NameCache& names) {
  // Whatever is there by these names is somebody else's: a file, a folder, a link.
  if (entryExists(kCombinedLog, &names)) refuseOverwrite(kCombinedLog);
  if (entryExists(kWorkFile, &names)) refuseOverwrite(kWorkFile);
}

void joinLogs(LineFile& output, LineFile& input, FileIdentity& made) {
  ShortText line;
  bindName(output, kCombinedLog);
  made = createNew(output);
  checkIo();
  for (int i = 1; i <= argCount(); ++i) {
    const std::string_view arg = argWord(i);
    checkFilePresent(arg);
    bindName(input, PathName(arg));
    openRead(input);
    checkIo();
    do {
      readLine(input, line);
      checkIo();
      writeTextFast(output, line.view());
      endLine(output);
      checkIo();
    } while (!atEnd(input));
    checkIo();
    closeFile(input);
    checkIo();
  }
  closeFile(output);
  checkIo();
}

void writeCabrilloLog(LineFile& output, LineFile& input) {
  writeCabrilloHeader(output);
  runLogPass(kCombinedLog, PassMode::Cabrillo, input, output);
  writeCabrilloTrailer(output);
}

void runLogPass(const PathName& name, PassMode mode, LineFile& input, LineFile& output) {
  ShortText line;
  bindName(input, name);
  openRead(input);
  checkIo();
  do {
    readLine(input, line);
    checkIo();
    dispatchLine(line, mode, output);
  } while (!atEnd(input));
  checkIo();
  closeFile(input);
  checkIo();
}

int runProgram(int argc, const char* const* argv, ConsoleKind console) {
  openClosedStandardStreams();
  // Asked for help or the version alone: nothing is cleared, checked or made.
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "-h") return writeStandardOutput(kHelp) ? 0 : 1;
    if (only == "--version") return writeStandardOutput(kVersion) ? 0 : 1;
  }
  resetProgramState();
  setCommandLine(argc, argv);
  prepareSignals();
  openConsole(console);
  LineFile output;
  LineFile input;
  MadeWorkFiles made;
  RunStop stop;
  try {
    runSequence(output, input, made);
  } catch (const RunStop& s) {
    stop = s;
  } catch (const std::bad_alloc&) {
    // The tables that grow with the country file and the log found no memory.
    stop = RunStop{kOutOfMemory, true, sourceNumberOf(__FILE__), __LINE__};
  }
  if (stop.exitCode != 0) {
    // A run that stops takes its work files with it; its reports stay as far
    // as they were written.
    abandonScoringPass();
    bindName(output, "-");
    bindName(input, "-");
    eraseIfStill(kWorkFile, made.workFile);
    eraseIfStill(kCombinedLog, made.combinedLog);
  }
  const int code = finishStop(stop);
  restoreSignals();
  return code;
}

}  // namespace qv
