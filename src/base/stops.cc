#include "base/stops.h"

#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "base/console.h"
#include "base/interrupt.h"

namespace qv {

namespace {

// Sources in the order their numbers are given out; a number in a message
// names the file, the line number after it the failing check.
constexpr std::string_view kSources[] = {
    "line_file.cc", "run.cc",      "settings.cc",  "country.cc",  "judge.cc",
    "summary.cc",   "cabrillo.cc", "work_file.cc", "dispatch.cc", "stops.cc",
};

}  // namespace

void stopRun(int code) {
  throw RunStop{code, false, 0, 0};
}

std::uint16_t sourceNumberOf(const char* fileName) {
  std::string_view name(fileName);
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  for (std::size_t i = 0; i < std::size(kSources); ++i) {
    if (kSources[i] == name) return static_cast<std::uint16_t>(i + 1);
  }
  return 0;
}

void actAtCheck(const char* file, int line) {
  actOnInterrupt();
  const std::uint16_t code = ioResult();
  if (code == 0) return;
  ioResult() = 0;
  throw RunStop{code, true, sourceNumberOf(file), static_cast<std::uint16_t>(line)};
}

int finishStop(const RunStop& stop) {
  closeConsole();
  if (stop.runtimeError) {
    // Straight to the stream: no buffer to be had when memory ran out.
    char message[64];
    const int n = std::snprintf(message, sizeof message, "Runtime error %03d at %04X:%04X.\n",
                                stop.exitCode, stop.sourceNumber, stop.sourceLine);
    if (n > 0) {
      std::fflush(stdout);
      [[maybe_unused]] const ssize_t written =
          ::write(STDOUT_FILENO, message, static_cast<std::size_t>(n));
    }
  }
  return stop.exitCode & 0xFF;
}

}  // namespace qv
