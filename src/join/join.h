// The join: every log of the command line, each read by its form, joined in
// order into one file of lines, the joined log that the passes read. A DOS
// logger's lines are copied as they are; each QSO of an ADIF or Cabrillo log
// becomes a line in the run's mask, so that everything after the join treats
// it as a DOS logger's line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/line_file.h"
#include "base/path_name.h"
#include "base/short_text.h"
#include "forms/log_form.h"

namespace qv {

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
  // The station an ADIF or Cabrillo log names, upper-cased, when it names
  // one: a Cabrillo log's first word of its first "CALLSIGN:" line, an ADIF
  // log's STATION_CALLSIGN of its first record that has one.
  bool namesStation = false;
  std::string station;
  // The QSOs not joined, as runs: `count` of them after `joinedBefore` joined ones.
  struct Gap {
    std::uint64_t joinedBefore, count;
  };
  std::vector<Gap> gaps;
};

// The number in its file (from 1) of the `k`-th QSO joined from `log`.
std::uint64_t qsoNumberOf(const JoinedLog& log, std::uint64_t k);

// Creates the joined log `joinedName` on `output` (`made` tells which file it is) and joins
// every log of the command line into it, in order, through `input`, each by
// its form: the lines of a DOS logger's log as they are, each QSO of an ADIF
// or a Cabrillo log as a line in the run's mask, which it gives: the
// settings' `mask`, or kFormsMask when a log is an ADIF or Cabrillo log and
// either that mask lacks a field or no log is a DOS logger's. `logs` gets an
// entry per log. With `plainLogsOnly` a log that is no plain file (a pipe
// put in its place) stops the run at once, never waited on. An ADIF log is
// read on up to `threads` threads; the joined log is the same whatever they are.
ShortText joinLogs(const CommandLine& words, const ShortText& mask, const PathName& joinedName,
                   LineFile& output, LineFile& input, FileIdentity& made,
                   std::vector<JoinedLog>& logs, bool plainLogsOnly = false, unsigned threads = 1);

}  // namespace qv
