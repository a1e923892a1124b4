// The orderly stops of a run's checks: a console line that says what is
// wrong, perhaps a line that names the fix, and exit code 1.
#pragma once

#include <string_view>

#include "base/file_system.h"
#include "base/stops.h"

namespace qv {

// A console line of three pieces, each written whole.
void consoleLine3(std::string_view a, std::string_view b, std::string_view c);

// Stops the run with the run-time error stop of `error` from a look into a
// folder, when one failed.
void checkFolderRead(std::uint16_t error, Where at = Where::current());

// Returns when `name` is "NONE", empty, or found in the current directory or
// along PATH; otherwise "File NAME not found!", the line `hint` when there is
// one, and exit code 1.
void checkFilePresent(const FileSystem& fs, std::string_view name, const char* hint = nullptr);

// "File SHOWN would be overwritten!" and exit code 1.
[[noreturn]] void refuseOverwrite(std::string_view shown);

}  // namespace qv
