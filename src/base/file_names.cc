#include "base/file_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace qv {

namespace {

char lowerChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

}  // namespace

bool sameNameCaseBlind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerChar(a[i]) != lowerChar(b[i])) return false;
  }
  return true;
}

PathName caseBlindPath(const PathName& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) == 0) return path;
  const std::string_view whole = path.view();
  const std::size_t slash = whole.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
  if (base.empty()) return path;
  PathName dir;
  if (slash == std::string_view::npos) {
    dir.assign(".");
  } else if (slash == 0) {
    dir.assign("/");
  } else {
    dir.assign(whole.substr(0, slash));
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return path;
  PathName best;
  bool found = false;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (!sameNameCaseBlind(name, base)) continue;
    if (!found || name < best.view()) {
      best.assign(name);
      found = true;
    }
  }
  ::closedir(d);
  if (!found) return path;
  PathName out;
  if (slash != std::string_view::npos) out.assign(whole.substr(0, slash + 1));
  out.append(best.view());
  return out;
}

std::uint16_t errorNumberOf(int err, const PathName& path) {
  switch (err) {
    case ENOENT: {
      const std::string_view whole = path.view();
      const std::size_t slash = whole.find_last_of('/');
      if (slash == std::string_view::npos || slash == 0) return 2;
      const PathName dir(whole.substr(0, slash));
      struct stat st;
      return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 2 : 3;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return 5;
    case EMFILE:
    case ENFILE:
      return 4;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    case EIO:
      return 162;
    default:
      return static_cast<std::uint16_t>(err);
  }
}

bool isPresentFile(const PathName& path) {
  if (path.empty()) return false;
  const PathName real = caseBlindPath(path);
  struct stat st;
  return ::stat(real.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool sameFileOnDisk(const PathName& a, const PathName& b) {
  struct stat sa, sb;
  const PathName ra = caseBlindPath(a), rb = caseBlindPath(b);
  if (::stat(ra.c_str(), &sa) != 0 || ::stat(rb.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<PathName> environmentValue(std::string_view name) {
  if (environ == nullptr) return std::nullopt;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.size() > name.size() && entry[name.size()] == '=' &&
        sameNameCaseBlind(entry.substr(0, name.size()), name)) {
      return PathName(entry.substr(name.size() + 1));
    }
  }
  return std::nullopt;
}

PathName findAlongPath(const PathName& name, std::string_view dirList) {
  if (isPresentFile(name)) return name;
  while (!dirList.empty()) {
    const std::size_t colon = dirList.find(':');
    const std::string_view element = dirList.substr(0, colon);
    PathName candidate;
    if (element.empty()) {
      candidate.assign(name.view());
    } else {
      candidate.assign(element);
      if (element.back() != '/') candidate.append("/");
      candidate.append(name.view());
    }
    if (isPresentFile(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    dirList.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace qv
