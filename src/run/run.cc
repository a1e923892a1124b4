#include "run/run.h"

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

constexpr const char* kBanner =
    "QUORVANT 1.00 - Cabrillo converter and scorer for the 160 m and 80 m contest (c) 2026 "
    "QUORVANT authors";
constexpr const char* kCombinedLog = "common.log";
constexpr const char* kWorkFile = "$";

// Everything a run keeps starts zero or empty.
void resetProgramState() {
  ioResult() = 0;
  settings() = Settings{};
  runTotals() = RunTotals{};
  forgetCountryFile();
  startScoringPass();
}

void consoleLine3(std::string_view a, std::string_view b, std::string_view c) {
  PathName text(a);
  text.append(b);
  text.append(c);
  consoleWriteLine(text.view());
}

void runSequence(LineFile& output, LineFile& input) {
  clearScreen();
  resetRunTotals();
  consoleWriteLine(kBanner);
  consoleWriteLine("");
  if (argCount() == 0) showUsage();
  checkFilePresent("CTY.DAT");
  checkFilePresent("QUORVANT.INI");
  readSettings();
  checkCallsign(settings().myCall);
  checkLogsNotOverwritten();
  joinLogs(output, input);

  bindName(output, kWorkFile);
  openWrite(output);
  checkIo();
  closeFile(output);
  checkIo();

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

void checkFilePresent(const PathName& name) {
  if (name.empty() || name.view() == "NONE") return;
  const std::optional<PathName> path = environmentValue("PATH");
  const PathName found = findAlongPath(name, path ? path->view() : std::string_view());
  if (!found.empty()) return;
  consoleLine3("File ", name.view(), " not found!");
  stopRun(1);
}

void checkCallsign(const ShortText& callsign) {
  if (!callsign.empty() && callsign.at(1) != ' ') return;
  consoleWriteLine("Please check your call in INI file!");
  stopRun(1);
}

void checkLogsNotOverwritten() {
  const PathName ours[] = {
      kCombinedLog,
      kWorkFile,
      reportFileName(settings().myCall, ".sum"),
      reportFileName(settings().myCall, ".cbr"),
  };
  for (int i = 1; i <= argCount(); ++i) {
    const PathName arg = argWord(i);
    const bool argExists = isPresentFile(arg);
    const bool plainName = arg.view().find('/') == std::string_view::npos;
    for (const PathName& own : ours) {
      const bool same = argExists ? sameFileOnDisk(arg, own)
                                  : plainName && sameNameCaseBlind(arg.view(), own.view());
      if (!same) continue;
      consoleLine3("File ", arg.view(), " would be overwritten!");
      stopRun(1);
    }
  }
}

void joinLogs(LineFile& output, LineFile& input) {
  ShortText line;
  bindName(output, kCombinedLog);
  openWrite(output);
  checkIo();
  for (int i = 1; i <= argCount(); ++i) {
    const PathName passFileName = argWord(i);
    checkFilePresent(passFileName);
    bindName(input, passFileName);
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
  resetProgramState();
  setCommandLine(argc, argv);
  prepareSignals();
  openConsole(console);
  LineFile output;
  LineFile input;
  int code = 0;
  try {
    runSequence(output, input);
    code = finishStop(RunStop{});
  } catch (const RunStop& stop) {
    abandonScoringPass();
    code = finishStop(stop);
  }
  restoreSignals();
  return code;
}

}  // namespace qv
