/*
 * Matches the last part of a path against the names in its folder with a-z and A-Z taken as equal,
 * and builds the questions about presence, identity and place of creation on that match. The
 * folder part is used as written. Queries go through caseBlindPath(), which lists a folder only
 * when no entry has the exact name, either afresh or through the caller's NameCache. `error` is
 * set to 0 on entry and must be looked at before a negative answer is believed, since a folder
 * that cannot be read also gives one.
 */
#include "base/file_names.h"

#include <algorithm>
#include <cstring>

#include "base/stops.h"

namespace qv {

namespace {

// Works on single bytes and ignores the locale: 'Q' (81) becomes 'q' (113), while bytes outside
// A-Z, those of UTF-8 letters included, stay as they are.
char lowerChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = lowerChar(c);
  return out;
}

// The folder part of a path ("." when it has none) and its last part.
struct SplitPath {
  PathName folder;
  std::string_view lastPart;
  std::size_t separator;  // npos when there is no folder part
};
// `lastPart` is a view into the text of `path`, so the result must not outlive it.
SplitPath splitPath(const PathName& path) {
  SplitPath s;
  const std::string_view whole = path.view();
  s.separator = std::string_view::npos;
  for (std::size_t i = whole.size(); i > 0; --i) {
    if (sys::isFolderSeparator(whole[i - 1])) {
      s.separator = i - 1;
      break;
    }
  }
  if (s.separator == std::string_view::npos) {
    s.folder.assign(".");
    s.lastPart = whole;
  } else {
    // A separator at index 0 is the root and is kept: "/log" gives folder "/", where cutting
    // before it would leave an empty name. "a/b" gives "a".
    s.folder.assign(s.separator == 0 ? whole.substr(0, 1) : whole.substr(0, s.separator));
    s.lastPart = whole.substr(s.separator + 1);
  }
  return s;
}

// A listing that failed because there is no such folder finds no name; any
// other failure is the error of the operation that needed the listing.
std::uint16_t listingError(std::uint16_t error) {
  return error == kFileNotFound || error == kPathNotFound ? std::uint16_t{0} : error;
}

// The names of `folder`, read once for `cache`; nothing when there is no such
// folder or it cannot be read (`error` tells which).
const FolderNames* namesOf(const FileSystem& fs, const PathName& folder, NameCache& cache,
                           std::uint16_t& error) {
  // Folders are told apart by identity, not by spelling, so two paths to one folder share one
  // listing.
  const FileIdentity id = fs.identityOfPath(folder);
  if (id.exists) {
    for (const FolderNames& f : cache.folders) {
      // The pointer leads into the vector and holds only until another folder is added to the
      // cache.
      if (sameFile(f.folder, id)) return &f;
    }
  }
  FolderNames names;
  names.folder = id;
  error = listingError(fs.listFolder(folder, [&](std::string_view name) {
    names.byLowered.emplace_back(lowered(name), std::string(name));
  }));
  // Nothing is cached on failure or for a missing folder, so the next question asks the system
  // again.
  if (error != 0 || !id.exists) return nullptr;
  // Pairs sort by lowered name, then by real name: "LOG" and "Log" both stand under "log", with
  // "LOG" first.
  std::sort(names.byLowered.begin(), names.byLowered.end());
  cache.folders.push_back(std::move(names));
  return &cache.folders.back();
}

// The first name of `folder` in byte order that equals `lastPart` case-blind.
std::optional<std::string> caseBlindName(const FileSystem& fs, const PathName& folder,
                                         std::string_view lastPart, NameCache* cache,
                                         std::uint16_t& error) {
  if (cache != nullptr) {
    const FolderNames* names = namesOf(fs, folder, *cache, error);
    if (names == nullptr) return std::nullopt;
    const std::string key = lowered(lastPart);
    // The empty second half sorts before every real name, so the search lands on the first
    // spelling in byte order.
    const auto it = std::lower_bound(names->byLowered.begin(), names->byLowered.end(),
                                     std::pair<std::string, std::string>(key, std::string()));
    if (it == names->byLowered.end() || it->first != key) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> best;
  error = listingError(fs.listFolder(folder, [&](std::string_view name) {
    if (!sameNameCaseBlind(name, lastPart)) return;
    // Keeping the smallest match makes the answer independent of the listing's order and equal to
    // the one the cache gives.
    if (!best || name < *best) best = std::string(name);
  }));
  if (error != 0) return std::nullopt;
  return best;
}

}  // namespace

bool sameNameCaseBlind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerChar(a[i]) != lowerChar(b[i])) return false;
  }
  return true;
}

PathName caseBlindPath(const FileSystem& fs, const PathName& path, std::uint16_t& error,
                       NameCache* cache) {
  error = 0;
  if (path.empty() || path.tooLong || fs.entryKind(path) != sys::EntryKind::None) return path;
  const SplitPath split = splitPath(path);
  // A path that ends in a separator has no last part to match.
  if (split.lastPart.empty()) return path;
  const std::optional<std::string> name =
      caseBlindName(fs, split.folder, split.lastPart, cache, error);
  if (!name) return path;
  PathName out;
  // The cut keeps the separator: "dir/log" with the entry "LOG" becomes "dir/" plus "LOG".
  if (split.separator != std::string_view::npos)
    out.assign(path.view().substr(0, split.separator + 1));
  out.append(*name);
  return out;
}

bool isPresentFile(const FileSystem& fs, const PathName& path, std::uint16_t& error) {
  error = 0;
  if (path.empty() || path.tooLong) return false;
  const PathName real = caseBlindPath(fs, path, error);
  return error == 0 && fs.identityOfPath(real).exists && !fs.isFolder(real);
}

bool entryExists(const FileSystem& fs, const PathName& path, std::uint16_t& error,
                 NameCache* cache) {
  error = 0;
  if (path.empty() || path.tooLong) return false;
  const PathName real = caseBlindPath(fs, path, error, cache);
  return error == 0 && fs.entryKind(real) != sys::EntryKind::None;
}

FileIdentity identityOf(const FileSystem& fs, const PathName& path, std::uint16_t& error,
                        NameCache* cache) {
  error = 0;
  if (path.empty() || path.tooLong) return {};
  const PathName real = caseBlindPath(fs, path, error, cache);
  return error == 0 ? fs.identityOfPath(real) : FileIdentity{};
}

CreatedAt whereCreated(const FileSystem& fs, const PathName& path, std::uint16_t& error,
                       NameCache* cache) {
  // A chain of links longer than the system follows is a loop.
  constexpr int kMostLinks = 40;
  error = 0;
  PathName p = path;
  // Each pass answers or replaces `p` by the target of the link it names. Pass 0 looks at the
  // given path, so up to 40 links are followed before giving up.
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    if (p.empty() || p.tooLong) return {};
    // The name given is matched without regard to case; where a link points
    // is followed by the system, exactly as written.
    const PathName real = hops == 0 ? caseBlindPath(fs, p, error, cache) : p;
    if (error != 0) return {};
    const sys::EntryKind kind = fs.entryKind(real);
    if (kind == sys::EntryKind::None) {
      const SplitPath split = splitPath(p);
      CreatedAt at;
      at.folder = fs.identityOfPath(split.folder);
      at.lastPart.assign(split.lastPart);
      // An existing folder part is not enough, as it may be a plain file, in which nothing can be
      // made.
      at.found = at.folder.exists && !at.lastPart.tooLong && fs.isFolder(split.folder);
      return at;
    }
    if (kind != sys::EntryKind::Link) return {};  // it names a file after all
    const std::optional<PathName> to = fs.linkTarget(real);
    if (!to || to->empty()) return {};
    if (sys::isFolderSeparator(to->view().front())) {
      p = *to;
    } else {
      // A relative link is read from the folder that holds it.
      const SplitPath split = splitPath(real);
      PathName next;
      // A link "/a/b" that holds "c" leads to "/a/c"; a link with no folder part leaves the target
      // as it is.
      if (split.separator != std::string_view::npos)
        next.assign(real.view().substr(0, split.separator + 1));
      next.append(to->view());
      p = next;
    }
  }
  return {};
}

void eraseIfStill(const FileSystem& fs, const PathName& path, const FileIdentity& made) {
  // A link is left alone even when it leads to `made`: the identity compared below is that of the
  // file it leads to, while the erasure would be by the link's own name.
  if (!made.exists || fs.entryKind(path) == sys::EntryKind::Link) return;
  std::uint16_t ignored = 0;
  if (sameFile(fs.identityOfPath(path), made)) fs.eraseEntry(path, ignored);
}

PathName findAlongPath(const FileSystem& fs, const PathName& name, std::string_view dirList,
                       std::uint16_t& error) {
  if (isPresentFile(fs, name, error)) return name;
  // An unreadable folder ends the search, here and in the loop, so a later candidate is not taken
  // in place of one that could not be checked.
  if (error != 0) return {};
  while (!dirList.empty()) {
    const std::size_t end = dirList.find(sys::kPathListSeparator);
    const std::string_view element = dirList.substr(0, end);
    PathName candidate;
    if (element.empty()) {
      candidate.assign(name.view());
    } else {
      candidate.assign(element);
      if (!sys::isFolderSeparator(element.back())) {
        candidate.append(std::string_view(&sys::kFolderSeparator, 1));
      }
      candidate.append(name.view());
    }
    // The view copied above does not carry this mark; without it a name that was too long could be
    // looked up as a different, shorter one.
    if (name.tooLong) candidate.tooLong = true;
    if (isPresentFile(fs, candidate, error)) return candidate;
    if (error != 0) return {};
    if (end == std::string_view::npos) break;
    // For "/a:/b" `end` is 2, and dropping 3 characters leaves "/b".
    dirList.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace qv
