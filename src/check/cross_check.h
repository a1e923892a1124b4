// The cross-check of the committee's check: the QSOs of all logs paired with
// each other, so that a QSO counts only when the other station's log
// confirms it. A function over the logs as read; it reads and writes no file
// and starts no thread: what work it shares out goes to what its caller
// gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/check_log.h"

namespace qv {

// A QSO of the contest: its log and its place in that log's QSOs.
struct QsoRef {
  std::uint32_t log, qso;
};

// The logs of a contest and their stations.
struct Contest {
  std::vector<CheckLog> logs;
  std::vector<std::uint32_t> stations;  // the logs of stations, by station in byte order
  std::unordered_map<std::string_view, std::uint32_t> stationNumbers;  // by station call
  CheckQso& at(QsoRef r) { return logs[r.log].qsos[r.qso]; }
  const CheckQso& at(QsoRef r) const { return logs[r.log].qsos[r.qso]; }
};

// Numbers the logs of stations in `c.logs`: `c.stations` their logs by
// station in byte order, `c.stationNumbers` each station's place in it.
void numberStations(Contest& c);

// Sets each QSO's worked station of `log`: the station number of the log of
// its worked call, kNone for a call that sent none.
void linkWorkedStations(const Contest& c, CheckLog& log);

// True when `a` and `b` are one edit apart: one character replaced, added or
// removed, or two neighbours swapped.
bool oneEditApart(std::string_view a, std::string_view b);

// The stations of a contest that are one edit from a call.
struct NearCalls {
  explicit NearCalls(const Contest& c);
  // Each station one edit from `call`, once, in no set order.
  std::vector<std::uint32_t> stationsOneEditFrom(std::string_view call) const;

  // The stations by the calls one deletion makes of them, and by themselves:
  // two calls one edit apart always share one of these.
  const Contest& contest;
  std::string texts;
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> stationsOf;
};

// How the cross-check may share out work whose items are independent:
// `work(i)` for every i below `count`, on several threads or on this one,
// returning once every item has ended. An item gives way to a stop signal
// and leaves acting on it to the cross-check.
using ShareOut =
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& work)>;

// Each item after the other, on this thread.
void oneAfterAnother(std::size_t count, const std::function<void(std::size_t)>& work);

// Gives every QSO of the numbered stations of `c` (numberStations, and each
// log's worked stations linked) its verdict, partner and the counts of what
// others did not confirm, pairing QSOs at most `window` minutes apart. A NIL
// QSO's partner is its near miss, when it has one: the QSO of the other
// station with it that no pair took, however far apart. The items of
// `shareOut` are the stations; a stop signal is acted on (actOnInterrupt)
// between its steps.
void crossCheck(Contest& c, int window, const ShareOut& shareOut = oneAfterAnother);

}  // namespace qv
