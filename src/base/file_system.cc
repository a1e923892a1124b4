/*
 * Fills the table of file calls with the system's own functions, built at the first call and
 * shared by reference from then on.
 */
#include "base/file_system.h"

namespace qv {

const FileSystem& systemFileSystem() {
  // The entries are matched by position, so they must keep the order of FileSystem's members.
  static const FileSystem table{
      sys::openFile,       sys::readFile,         sys::writeFile,        sys::closeFile,
      sys::fileSize,       sys::readAt,           sys::truncateAt,       sys::seekToEnd,
      sys::isFolderHandle, sys::identityOfHandle, sys::entryKind,        sys::identityOfPath,
      sys::isFolder,       sys::linkTarget,       sys::eraseEntry,       sys::makeFolder,
      sys::removeFolder,   sys::listFolder,       sys::missingNameError, sys::lookAtPath,
      sys::writeGathered,
  };
  return table;
}

}  // namespace qv
