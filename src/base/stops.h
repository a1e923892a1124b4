// The one way a run ends early. A failed file check, an orderly stop and a user
// interrupt all throw a RunStop; only the program's entry (and tests) catch it
// and turn it into the exit code through finishStop().
#pragma once

#include <cstdint>

#include "base/interrupt.h"

namespace qv {

struct RunStop {
  int exitCode = 0;
  // Set for a run-time error stop: the message names the failing check.
  bool runtimeError = false;
  std::uint16_t sourceNumber = 0;
  std::uint16_t sourceLine = 0;
};

// The I/O error number of the last failed file operation; 0 when none failed.
// While it is not 0, further file operations do nothing.
inline std::uint16_t ioResultNumber = 0;
inline std::uint16_t& ioResult() {
  return ioResultNumber;
}

// Ends the run with `code` through the stop sequence.
[[noreturn]] void stopRun(int code);

// Follows every file operation: ends the run with the run-time error stop when
// an operation failed, naming the place of this check. Also acts on a pending
// user interrupt.
inline void checkIo(const char* file = __builtin_FILE(), int line = __builtin_LINE());

// The part of checkIo() that acts: on a pending interrupt or a failed operation.
void actAtCheck(const char* file, int line);

// Number of a source file in the run-time error message (its place in the
// program's list of sources, from 1; 0 when unknown).
std::uint16_t sourceNumberOf(const char* fileName);

// The stop sequence: closes the console, writes the run-time error message to
// standard output where there is one, and gives the exit code (low 8 bits).
int finishStop(const RunStop& stop);

inline void checkIo(const char* file, int line) {
  if (ioResultNumber != 0 || interruptPending()) actAtCheck(file, line);
}

}  // namespace qv
