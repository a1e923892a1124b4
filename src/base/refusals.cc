/*
 * Checks that let the caller go on only when they pass; otherwise control leaves through the
 * throwing functions of stops.h. Whatever the user is to read goes to the console before the
 * throw, because nothing after it runs.
 */
#include "base/refusals.h"

#include <optional>
#include <string>

#include "base/console.h"
#include "base/file_names.h"
#include "base/system.h"

namespace qv {

void consoleLine3(std::string_view a, std::string_view b, std::string_view c) {
  consoleWrite(a);
  consoleWrite(b);
  consoleWriteLine(c);
}

void checkFolderRead(std::uint16_t error, Where at) {
  if (error != 0) stopWithError(error, at);
}

void checkFilePresent(const FileSystem& fs, std::string_view name, const char* hint) {
  if (name.empty() || name == "NONE") return;
  const std::optional<std::string> path = sys::environmentValue("PATH");
  std::uint16_t error = 0;
  const PathName found = findAlongPath(fs, PathName(name), path.value_or(std::string()), error);
  // Comes before the look at the result, so that a failed folder read stops with its own error
  // instead of passing for a missing file.
  checkFolderRead(error);
  if (!found.empty()) return;
  consoleLine3("File ", name, " not found!");
  if (hint != nullptr) consoleWriteLine(hint);
  stopRun(kExitRefused);
}

void refuseOverwrite(std::string_view shown) {
  consoleLine3("File ", shown, " would be overwritten!");
  stopRun(kExitRefused);
}

}  // namespace qv
