// The run from start to exit: start-up checks, the join of the logs, the
// scoring pass, the summary, the Cabrillo pass and the clean-up. The only
// place that knows the order of a run.
#pragma once

#include "base/console.h"
#include "base/file_names.h"
#include "base/line_file.h"
#include "base/path_name.h"
#include "decode/dispatch.h"

namespace qv {

// The whole program: returns the exit code (0 done, 1 an orderly stop, 255 an
// interrupt, otherwise the I/O error number of a run-time error stop).
int runProgram(int argc, const char* const* argv, ConsoleKind console = ConsoleKind::Detect);

// Writes the usage text and ends the run with exit code 1.
[[noreturn]] void showUsage();
// Returns when `name` is "NONE", empty, or found in the current directory or
// along PATH; otherwise "File NAME not found!" and exit code 1.
void checkFilePresent(std::string_view name);
// Ends the run with exit code 1 when the callsign is empty or begins with a blank.
void checkCallsign(const ShortText& callsign);
// Refuses, with exit code 1, a file the run reads (each log, then the settings
// and the country file) that is, or would become, a file the run writes.
void checkReadFilesNotWritten(NameCache& names);
// Refuses, with exit code 1, a run that finds an entry by the name of a work
// file: it is not the run's own.
void checkWorkFilesAbsent(NameCache& names);
// Creates "common.log" (`made` tells which file it is) and copies every log
// of the command line into it, in order.
void joinLogs(LineFile& output, LineFile& input, FileIdentity& made);
// The Cabrillo log: its header, a pass over the joined log that writes the QSO
// lines, and its last line.
void writeCabrilloLog(LineFile& output, LineFile& input);
// Reads `name` line by line and hands each line to the dispatch.
void runLogPass(const PathName& name, PassMode mode, LineFile& input, LineFile& output);

}  // namespace qv
