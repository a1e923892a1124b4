/*
 * Carries an early end as a thrown RunStop, so destructors run on the way to the catch, and then
 * turns it into a last message and an exit code. The file name travels as a bare pointer, so its
 * text must outlive the throw, as that of __builtin_FILE() does.
 */
#include "base/stops.h"

#include <cstdio>

#include "base/console.h"

namespace qv {

void stopRun(int code) {
  throw RunStop{code, false, "", 0};
}

void stopWithError(std::uint16_t number, const char* file, int line) {
  throw RunStop{number, true, file, static_cast<std::uint16_t>(line)};
}

std::uint16_t sourceNumberOf(std::string_view name, std::span<const std::string_view> sources) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i] == name) return static_cast<std::uint16_t>(i + 1);
  }
  return 0;
}

int finishStop(const RunStop& stop, std::uint16_t sourceNumber) {
  closeConsole();
  if (stop.runtimeError) {
    // Straight to the stream: no buffer to be had when memory ran out.
    char message[64];
    const int n = std::snprintf(message, sizeof message, "Runtime error %03d at %04X:%04X.\n",
                                stop.exitCode, sourceNumber, stop.sourceLine);
    if (n > 0) writeStandardOutput(std::string_view(message, static_cast<std::size_t>(n)));
  }
  return stop.exitCode & 0xFF;
}

}  // namespace qv
