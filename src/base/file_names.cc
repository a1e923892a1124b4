#include "base/file_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace qv {

namespace {

char lowerChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = lowerChar(c);
  return out;
}

// The folder part of `whole` ("." when it has none) and its last part.
struct SplitPath {
  PathName folder;
  std::string_view lastPart;
  std::size_t slash;  // npos when there is no folder part
};
SplitPath splitPath(const PathName& path) {
  SplitPath s;
  const std::string_view whole = path.view();
  s.slash = whole.find_last_of('/');
  if (s.slash == std::string_view::npos) {
    s.folder.assign(".");
    s.lastPart = whole;
  } else {
    s.folder.assign(s.slash == 0 ? std::string_view("/") : whole.substr(0, s.slash));
    s.lastPart = whole.substr(s.slash + 1);
  }
  return s;
}

FileIdentity identityOfStat(const struct stat& st) {
  return FileIdentity{true, static_cast<std::uint64_t>(st.st_dev),
                      static_cast<std::uint64_t>(st.st_ino)};
}

FileIdentity statIdentity(const PathName& path) {
  struct stat st;
  if (path.tooLong || ::stat(path.c_str(), &st) != 0) return {};
  return identityOfStat(st);
}

// The names of `folder`, read once for `cache`; nothing when it cannot be read.
const FolderNames* namesOf(const PathName& folder, NameCache& cache) {
  const FileIdentity id = statIdentity(folder);
  if (!id.exists) return nullptr;
  for (const FolderNames& f : cache.folders) {
    if (sameFile(f.folder, id)) return &f;
  }
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return nullptr;
  FolderNames names;
  names.folder = id;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    names.byLowered.emplace_back(lowered(name), std::string(name));
  }
  ::closedir(d);
  std::sort(names.byLowered.begin(), names.byLowered.end());
  cache.folders.push_back(std::move(names));
  return &cache.folders.back();
}

// The first name of `folder` in byte order that equals `lastPart` case-blind.
std::optional<std::string> caseBlindName(const PathName& folder, std::string_view lastPart,
                                         NameCache* cache) {
  if (cache != nullptr) {
    const FolderNames* names = namesOf(folder, *cache);
    if (names == nullptr) return std::nullopt;
    const std::string key = lowered(lastPart);
    const auto it = std::lower_bound(names->byLowered.begin(), names->byLowered.end(),
                                     std::pair<std::string, std::string>(key, std::string()));
    if (it == names->byLowered.end() || it->first != key) return std::nullopt;
    return it->second;
  }
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (!sameNameCaseBlind(name, lastPart)) continue;
    if (!best || name < *best) best = std::string(name);
  }
  ::closedir(d);
  return best;
}

}  // namespace

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

bool sameNameCaseBlind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerChar(a[i]) != lowerChar(b[i])) return false;
  }
  return true;
}

PathName caseBlindPath(const PathName& path, NameCache* cache) {
  struct stat st;
  if (path.empty() || path.tooLong || ::lstat(path.c_str(), &st) == 0) return path;
  const SplitPath split = splitPath(path);
  if (split.lastPart.empty()) return path;
  const std::optional<std::string> name = caseBlindName(split.folder, split.lastPart, cache);
  if (!name) return path;
  PathName out;
  if (split.slash != std::string_view::npos) out.assign(path.view().substr(0, split.slash + 1));
  out.append(*name);
  return out;
}

std::uint16_t errorNumberOf(int err, const PathName& path) {
  switch (err) {
    case ENOENT: {
      if (path.tooLong) return 3;
      const std::string_view whole = path.view();
      const std::size_t slash = whole.find_last_of('/');
      if (slash == std::string_view::npos || slash == 0) return 2;
      const PathName dir(whole.substr(0, slash));
      struct stat st;
      return !dir.tooLong && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 2 : 3;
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
  if (path.empty() || path.tooLong) return false;
  const PathName real = caseBlindPath(path);
  struct stat st;
  return ::stat(real.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool entryExists(const PathName& path, NameCache* cache) {
  if (path.empty() || path.tooLong) return false;
  const PathName real = caseBlindPath(path, cache);
  struct stat st;
  return ::lstat(real.c_str(), &st) == 0;
}

FileIdentity identityOf(const PathName& path, NameCache* cache) {
  if (path.empty() || path.tooLong) return {};
  return statIdentity(caseBlindPath(path, cache));
}

CreatedAt whereCreated(const PathName& path, NameCache* cache) {
  // A chain of links longer than the system follows is a loop.
  constexpr int kMostLinks = 40;
  PathName p = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    if (p.empty() || p.tooLong) return {};
    const PathName real = caseBlindPath(p, cache);
    struct stat st;
    if (::lstat(real.c_str(), &st) != 0) {
      if (errno != ENOENT) return {};
      const SplitPath split = splitPath(p);
      CreatedAt at;
      at.folder = statIdentity(split.folder);
      at.lastPart.assign(split.lastPart);
      at.found = at.folder.exists && !at.lastPart.tooLong;
      return at;
    }
    if (!S_ISLNK(st.st_mode)) return {};  // it names a file after all
    char target[kMaxPath];
    const ssize_t n = ::readlink(real.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return {};
    const std::string_view to(target, static_cast<std::size_t>(n));
    if (to.front() == '/') {
      p.assign(to);
    } else {
      // A relative link is read from the folder that holds it.
      const SplitPath split = splitPath(real);
      PathName next;
      if (split.slash != std::string_view::npos)
        next.assign(real.view().substr(0, split.slash + 1));
      next.append(to);
      p = next;
    }
  }
  return {};
}

void eraseIfStill(const PathName& path, const FileIdentity& made) {
  struct stat st;
  if (!made.exists || path.tooLong || ::lstat(path.c_str(), &st) != 0) return;
  if (sameFile(identityOfStat(st), made)) ::unlink(path.c_str());
}

std::optional<std::string_view> environmentValue(std::string_view name) {
  if (environ == nullptr) return std::nullopt;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.size() > name.size() && entry[name.size()] == '=' &&
        sameNameCaseBlind(entry.substr(0, name.size()), name)) {
      return entry.substr(name.size() + 1);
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
    if (name.tooLong) candidate.tooLong = true;
    if (isPresentFile(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    dirList.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace qv
