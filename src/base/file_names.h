// How the program's file names meet the file system `fs`: names are matched
// without regard to the case of a-z, system errors become the program's error
// numbers, files are searched for in the current directory and along PATH,
// and two names can be asked whether they lead to one file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_system.h"
#include "base/path_name.h"
#include "base/system.h"

namespace qv {

// The names of the folders asked about so far, each folder read once, for
// checks that ask about many names of one folder.
struct FolderNames {
  FileIdentity folder;
  // Each name of the folder with its a-z made lower case, in that order.
  std::vector<std::pair<std::string, std::string>> byLowered;
};
struct NameCache {
  std::vector<FolderNames> folders;
};

// The entry that `path` names once case is disregarded: the path itself when an
// entry of that exact name exists, otherwise the first entry of its directory
// (in byte order) whose name equals the last part of `path` without regard to
// the case of a-z, otherwise `path` unchanged. With a `cache`, each folder is
// read at most once for it. A folder that must be read for the match and
// cannot be (one that may be written but not read) sets `error` to the
// listing's error number; so do the functions below. A folder that is not
// there finds no match and sets no error.
PathName caseBlindPath(const FileSystem& fs, const PathName& path, std::uint16_t& error,
                       NameCache* cache = nullptr);

// True when `path` (matched case-blind) names an entry that is not a directory.
bool isPresentFile(const FileSystem& fs, const PathName& path, std::uint16_t& error);

// True when `path` (matched case-blind) names an entry of any kind, a link
// that leads nowhere included.
bool entryExists(const FileSystem& fs, const PathName& path, std::uint16_t& error,
                 NameCache* cache = nullptr);

// The file `path` (matched case-blind, links followed) leads to; not existing
// when there is none, or the path is too long.
FileIdentity identityOf(const FileSystem& fs, const PathName& path, std::uint16_t& error,
                        NameCache* cache = nullptr);

// Where a file would be made by the name of a path that names no file: links
// that lead nowhere are followed to the name they give (the path itself is
// matched case-blind, the names in links exactly). `found` is false when the
// path names a file, loops or is too long.
struct CreatedAt {
  bool found = false;
  FileIdentity folder;
  PathName lastPart;
};
CreatedAt whereCreated(const FileSystem& fs, const PathName& path, std::uint16_t& error,
                       NameCache* cache = nullptr);

// Deletes the entry `path` (exact name) when it is still the file `made`;
// reports nothing.
void eraseIfStill(const FileSystem& fs, const PathName& path, const FileIdentity& made);

// Case-blind equality of a-z; every other byte must be equal.
bool sameNameCaseBlind(std::string_view a, std::string_view b);

// The first candidate that is a present file: `name` itself, then `name` in
// each directory of `dirList`, whose elements are separated as PATH's are
// (":" here, ";" on Windows; an empty element is the current directory).
// Empty when none is, or when a folder could not be read (`error`).
PathName findAlongPath(const FileSystem& fs, const PathName& name, std::string_view dirList,
                       std::uint16_t& error);

}  // namespace qv
