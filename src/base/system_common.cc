// The calls of system.h that are the same on every system, built on the others.
#include "base/error_numbers.h"
#include "base/system.h"

namespace qv::sys {

std::uint16_t missingNameError(const PathName& path) {
  if (path.tooLong) return kPathNotFound;
  const std::string_view whole = path.view();
  std::size_t separator = std::string_view::npos;
  for (std::size_t i = whole.size(); i > 0; --i) {
    if (isFolderSeparator(whole[i - 1])) {
      separator = i - 1;
      break;
    }
  }
  if (separator == std::string_view::npos || separator == 0) return kFileNotFound;
  return isFolder(PathName(whole.substr(0, separator))) ? kFileNotFound : kPathNotFound;
}

}  // namespace qv::sys
