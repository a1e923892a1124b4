// The one way a run ends early. A failed file check, an orderly stop and a user
// interrupt all throw a RunStop; only the program's entry (and tests) catch it
// and turn it into the exit code through finishStop().
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/error_numbers.h"

namespace qv {

// The exit codes of a run that ends without a run-time error.
enum ExitCode : int {
  kExitDone = 0,
  kExitRefused = 1,  // the orderly stops of the start-up checks
  kExitInterrupted = 255,
  kExitSignalBase = 128,  // plus the number of the signal that ended the run
};

// The place in the program's source of a call: as a default argument,
// Where::current() is where the function is called.
struct Where {
  const char* file;
  int line;
  static constexpr Where current(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return Where{file, line};
  }
};

struct RunStop {
  int exitCode = kExitDone;
  // Set for a run-time error stop: the message names the failing check.
  bool runtimeError = false;
  const char* sourceFile = "";
  std::uint16_t sourceLine = 0;
};

// Ends the run with `code` through the stop sequence.
[[noreturn]] void stopRun(int code);

// Ends the run with the run-time error stop of error `number`, at the check
// in `file` and `line`.
[[noreturn]] void stopWithError(std::uint16_t number, const char* file, int line);
[[noreturn]] inline void stopWithError(std::uint16_t number, Where at) {
  stopWithError(number, at.file, at.line);
}

// Number of a source file in the run-time error message: its place in
// `sources` (base names, from 1); 0 when it is none of them.
std::uint16_t sourceNumberOf(std::string_view fileName, std::span<const std::string_view> sources);

// The stop sequence: closes the console, writes the run-time error message to
// standard output, with `sourceNumber` for its file, and gives the exit code
// (low 8 bits).
int finishStop(const RunStop& stop, std::uint16_t sourceNumber);

}  // namespace qv
