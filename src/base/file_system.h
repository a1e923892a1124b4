// The file system as a run sees it: the calls of system.h on open files and on
// names, in one table that the run hands down to everything that touches a
// file. The program's own table calls the system; a test puts another in its
// place to fail a write, fill the disk, make a file vanish or be replaced, or
// raise an interrupt at the operation it chooses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/path_name.h"
#include "base/system.h"

namespace qv {

struct FileSystem {
  // Open files, as in system.h.
  std::function<sys::Handle(const PathName& path, sys::OpenAs how, std::uint16_t& error)> openFile;
  std::function<long(sys::Handle h, char* into, std::size_t size, std::uint16_t& error)> readFile;
  std::function<long(sys::Handle h, const char* from, std::size_t size, std::uint16_t& error)>
      writeFile;
  std::function<bool(sys::Handle h, std::uint16_t& error)> closeFile;
  std::function<std::int64_t(sys::Handle h, std::uint16_t& error)> fileSize;
  std::function<long(sys::Handle h, std::int64_t offset, char* into, std::size_t size,
                     std::uint16_t& error)>
      readAt;
  std::function<bool(sys::Handle h, std::int64_t size, std::uint16_t& error)> truncateAt;
  std::function<bool(sys::Handle h, std::uint16_t& error)> seekToEnd;
  std::function<bool(sys::Handle h)> isFolderHandle;
  std::function<FileIdentity(sys::Handle h)> identityOfHandle;
  // Entries by name, as in system.h.
  std::function<sys::EntryKind(const PathName& path)> entryKind;
  std::function<FileIdentity(const PathName& path)> identityOfPath;
  std::function<bool(const PathName& path)> isFolder;
  std::function<std::optional<PathName>(const PathName& path)> linkTarget;
  std::function<bool(const PathName& path, std::uint16_t& error)> eraseEntry;
  std::function<bool(const PathName& path, std::uint16_t& error)> makeFolder;
  std::function<bool(const PathName& path, std::uint16_t& error)> removeFolder;
  std::function<std::uint16_t(const PathName& path,
                              const std::function<void(std::string_view name)>& each)>
      listFolder;
  std::function<std::uint16_t(const PathName& path)> missingNameError;
  // A look at an entry without opening it, as in system.h.
  std::function<sys::FileLook(const PathName& path)> lookAtPath;
  // Texts written one after another in one call, as in system.h; a table
  // without it has each written through writeFile.
  std::function<long(sys::Handle h, const std::string_view* texts, std::size_t count,
                     std::uint16_t& error)>
      writeGathered;
};

// The table whose every call is the system's own.
const FileSystem& systemFileSystem();

}  // namespace qv
