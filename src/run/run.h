// The run from start to exit: start-up checks, the join of the logs, the
// scoring pass, the summary, the Cabrillo pass and the clean-up. The only
// place that knows the order of a run and the names of its files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/console.h"
#include "base/file_names.h"
#include "base/line_file.h"
#include "base/short_text.h"

namespace qv {

// What a run is given besides its command line.
struct RunSetup {
  ConsoleKind console = ConsoleKind::Detect;
  // The file system the run works on; none: the system's own.
  const FileSystem* files = nullptr;
  // The threads of the committee's check; 0: one for each core.
  unsigned threads = 0;
  // The process ends after the run: the memory of a run that went well is
  // left for the system to take back with the process, rather than given
  // back block by block.
  bool endsProcess = false;
};

// The whole program: returns the exit code (0 done, 1 an orderly stop, 255 an
// interrupt, 128 + the signal for another signal that ends it, otherwise the
// error number of a run-time error stop).
int runProgram(int argc, const char* const* argv, const RunSetup& setup = {});

// How one station run of a followed night ended: its exit code, whether a
// signal stopped it, and the console's status line it leaves (empty when it
// leaves none).
struct StationRun {
  int exitCode = 0;
  bool bySignal = false;
  std::string status;
};

// One station run of `argv` (the program's name first) under signals the
// caller guards; `live` for a run of a followed night, whose page refreshes
// itself and shows the night as it stands.
StationRun runStation(int argc, const char* const* argv, const RunSetup& setup, bool live);

// `quorvant --follow LOG...`: a station run, then another whenever a log
// changes and settles, until a signal ends it between runs; `argv` as the
// program was given it.
int runFollow(int argc, const char* const* argv, const RunSetup& setup);

// The number of the source file `fileName` (a path or a base name) in the
// run-time error message: every source whose calls can stop the run has one,
// from 1; 0 for any other name.
std::uint16_t runSourceNumber(std::string_view fileName);

// The run-time error stop of error 203 (no memory) at `file` and `line`, for
// a lack of memory before the run could begin; gives the exit code.
int stopForWantOfMemory(const char* file, int line);

}  // namespace qv
