// The run from start to exit: start-up checks, the join of the logs, the
// scoring pass, the summary, the Cabrillo pass and the clean-up. The only
// place that knows the order of a run and the names of its files.
#pragma once

#include <cstdint>
#include <vector>

#include "base/command_line.h"
#include "base/console.h"
#include "base/file_names.h"
#include "base/line_file.h"
#include "base/short_text.h"
#include "forms/log_form.h"
#include "scoring/work_file.h"

namespace qv {

// What a run is given besides its command line.
struct RunSetup {
  ConsoleKind console = ConsoleKind::Detect;
  // The file system the run works on; none: the system's own.
  const FileSystem* files = nullptr;
};

// The whole program: returns the exit code (0 done, 1 an orderly stop, 255 an
// interrupt, 128 + the signal for another signal that ends it, otherwise the
// error number of a run-time error stop).
int runProgram(int argc, const char* const* argv, const RunSetup& setup = {});

// The number of the source file `fileName` (a path or a base name) in the
// run-time error message: every source whose calls can stop the run has one,
// from 1; 0 for any other name.
std::uint16_t runSourceNumber(std::string_view fileName);

// The run-time error stop of error 203 (no memory) at `file` and `line`, for
// a lack of memory before the run could begin; gives the exit code.
int stopForWantOfMemory(const char* file, int line);

// What the join took from one log of the command line: the lines it gave the
// joined log, and whether one of them is a QSO line; for an ADIF or Cabrillo
// log its QSOs as the file numbers them, those not joined (another band or
// no callsign) and those with a field cut to its columns.
struct JoinedLog {
  LogForm form = LogForm::Dos;
  std::uint64_t lines = 0;  // for an ADIF or Cabrillo log, one per QSO joined
  bool anyQsoLine = false;
  std::uint64_t qsos = 0;
  std::uint64_t notJoined = 0, firstNotJoined = 0;
  std::uint64_t cut = 0, firstCut = 0;
  // The QSOs not joined, as runs: `count` of them after `joinedBefore` joined ones.
  struct Gap {
    std::uint64_t joinedBefore, count;
  };
  std::vector<Gap> gaps;
};

// The number in its file (from 1) of the `k`-th QSO joined from `log`.
std::uint64_t qsoNumberOf(const JoinedLog& log, std::uint64_t k);

// Creates "common.log" on `output` (`made` tells which file it is) and joins
// every log of the command line into it, in order, through `input`, each by
// its form: the lines of a DOS logger's log as they are, each QSO of an ADIF
// or a Cabrillo log as a line in the run's mask, which it gives: the
// settings' `mask`, or kFormsMask when a log is an ADIF or Cabrillo log and
// either that mask lacks a field or no log is a DOS logger's. `logs` gets an
// entry per log.
ShortText joinLogs(const CommandLine& words, const ShortText& mask, LineFile& output,
                   LineFile& input, FileIdentity& made, std::vector<JoinedLog>& logs);

}  // namespace qv
