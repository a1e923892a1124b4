// The committee's check: every station's Cabrillo log of the contest read
// from one folder, each judged as a station run would judge it alone, then
// cross-checked against the others, so that a QSO counts only when the
// other station's log confirms it; the results written into a new folder.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "base/command_line.h"
#include "base/file_names.h"
#include "base/file_system.h"
#include "base/path_name.h"

namespace qv {

struct CheckArgs {
  int window = 5;  // minutes two QSOs of a pair may lie apart
  PathName logs, out;
};

// The words after "--check": "[--window=N] LOGS OUT", N decimal digits from
// 0 to 1440. False for any other words.
bool parseCheckArgs(const CommandLine& words, CheckArgs& args);

// What the check made in OUT, so that a stop can take it away again.
struct CheckMade {
  PathName out;
  bool madeOut = false, madeStations = false;
  // In the order made, each with the file it made (where it stays while
  // others are made, as threads make them at once).
  std::deque<std::pair<PathName, FileIdentity>> files;
};

// Erases the files of `made` that their names still lead to, then its
// folders when they are empty, reporting nothing: a file another put into
// OUT, or that took one of its names, stays, and OUT with it.
void removeCheckOutput(const FileSystem& fs, const CheckMade& made);

struct CheckCounts {
  std::uint32_t logs = 0;  // the logs read (Cabrillo logs with a station)
  std::uint64_t qsos = 0;  // their joined QSOs
};

// The check of `args` with the country file `countryFile`, on `threads`
// threads (0: one for each core). The refusals of the check stop the run
// with their console line and exit code 1 before OUT is made; `made` grows
// with everything made.
CheckCounts runCheck(const FileSystem& fs, const CheckArgs& args, const PathName& countryFile,
                     unsigned threads, CheckMade& made);

}  // namespace qv
