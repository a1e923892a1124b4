// How the program's file names meet this file system: names are matched
// without regard to the case of a-z, system errors become the program's error
// numbers, and files are searched for in the current directory and along PATH.
#pragma once

#include <cstdint>
#include <optional>

#include "base/path_name.h"

namespace qv {

// The entry that `path` names once case is disregarded: the path itself when an
// entry of that exact name exists, otherwise the first entry of its directory
// (in byte order) whose name equals the last part of `path` without regard to
// the case of a-z, otherwise `path` unchanged.
PathName caseBlindPath(const PathName& path);

// The program's error number for a failed system call on `path` (errno `err`).
std::uint16_t errorNumberOf(int err, const PathName& path);

// True when `path` (matched case-blind) names an entry that is not a directory.
bool isPresentFile(const PathName& path);

// True when both paths (matched case-blind) name the same existing file.
bool sameFileOnDisk(const PathName& a, const PathName& b);

// Case-blind equality of a-z; every other byte must be equal.
bool sameNameCaseBlind(std::string_view a, std::string_view b);

// The value of the environment entry `name` (name matched case-blind), or
// nothing when there is no such entry.
std::optional<PathName> environmentValue(std::string_view name);

// The first candidate that is a present file: `name` itself, then `name` in
// each directory of the ":"-separated `dirList` (an empty element is the
// current directory). Empty when none is.
PathName findAlongPath(const PathName& name, std::string_view dirList);

}  // namespace qv
