/*
 * Makes two tables of file functions for tests: one passes calls to the system with chosen faults
 * laid over them, the other keeps its files in maps. In the first, opening files the last part of
 * the name under the handle, and reads and writes add their bytes to that name's total. The total
 * that passes the threshold sets `triggered`, and from then on calls by path ask what the path
 * names now before they reach the system. Both tables keep references to the caller's struct, so
 * copies of a table share one state.
 */
#include "fake_file_system.h"

#include <algorithm>

#include "base/interrupt.h"
#include "base/stops.h"

namespace qvtest {

namespace {

using qv::PathName;

// Takes either slash as separator: "logs/A.LOG" gives "A.LOG", a path with neither comes back
// whole, and one ending in a slash gives an empty name.
std::string lastPartOf(std::string_view path) {
  const std::size_t at = path.find_last_of("/\\");
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

// The path with its last part replaced by `name`.
PathName withLastPart(std::string_view path, const std::string& name) {
  // The separator is kept with the folder: "logs/A.LOG" and "B.LOG" give "logs/B.LOG".
  const std::size_t at = path.find_last_of("/\\");
  return PathName(std::string(at == std::string_view::npos ? "" : path.substr(0, at + 1)) + name);
}

// Runs after the transfer, with the lock held by the caller, so the bytes that pass the threshold
// have already been moved when the fault comes.
void count(Faults& f, std::map<std::string, std::int64_t>& bytes, qv::sys::Handle h, long n,
           bool reading) {
  // A handle not filed by openFile has no name to count under, and an n of 0 or less moved
  // nothing.
  const auto it = f.names.find(h);
  if (it == f.names.end() || n <= 0) return;
  bytes[it->second] += n;
  // The threshold must be exceeded: with `afterBytes` 100, transfers of 60 and 40 change nothing
  // and the next byte sets the fault off. It comes once; later bytes are still added above.
  if (f.triggered || f.then == Faults::Then::Nothing || it->second != f.trigger ||
      reading != f.onRead || bytes[it->second] <= f.afterBytes)
    return;
  // Set before `call` runs, so that file calls made from there see the fault as come and cannot
  // set it off again. The recursive lock lets them in on the same thread.
  f.triggered = true;
  if (f.then == Faults::Then::Signal) {
    // The variables are set directly; no signal is raised.
    qv::firstStopSignal = f.signal;
    qv::interruptFlag = f.signal;
  }
  if (f.then == Faults::Then::Call) f.call();
}

// What `path` names now: nothing (vanished), another file (replaced), itself.
enum class Seen { Vanished, Replaced, Itself };
// Compares the last part alone, so an entry of that name in any folder is meant. Signal and Call
// leave every path as it is.
Seen seen(const Faults& f, const PathName& path) {
  if (!f.triggered || lastPartOf(path.view()) != f.target) return Seen::Itself;
  return f.then == Faults::Then::Vanish    ? Seen::Vanished
         : f.then == Faults::Then::Replace ? Seen::Replaced
                                           : Seen::Itself;
}

// A vanished path comes back unchanged, so callers that must hide it test for that first.
PathName real(const Faults& f, const PathName& path) {
  return seen(f, path) == Seen::Replaced ? withLastPart(path.view(), f.replacement) : path;
}

}  // namespace

qv::FileSystem faultyFileSystem(Faults& f) {
  namespace sys = qv::sys;
  qv::FileSystem fs = qv::systemFileSystem();
  fs.openFile = [&f](const PathName& path, sys::OpenAs how, std::uint16_t& error) {
    const std::lock_guard<std::recursive_mutex> hold(f.lock);
    // Replace and CreateNew still reach the system, as a name that leads nowhere can be created.
    if (seen(f, path) == Seen::Vanished && how != sys::OpenAs::Replace &&
        how != sys::OpenAs::CreateNew) {
      error = qv::kFileNotFound;
      return sys::kNoHandle;
    }
    const sys::Handle h = sys::openFile(real(f, path), how, error);
    // Filed under the name asked for, even when the replacement was opened, so counts and write
    // faults follow the name the program uses.
    if (h != sys::kNoHandle) f.names[h] = lastPartOf(path.view());
    return h;
  };
  fs.closeFile = [&f](sys::Handle h, std::uint16_t& error) {
    const std::lock_guard<std::recursive_mutex> hold(f.lock);
    // The system may give this handle to the next file opened, so its name goes before the close.
    // Totals are kept by name and go on when the file is opened again.
    f.names.erase(h);
    return sys::closeFile(h, error);
  };
  fs.readFile = [&f](sys::Handle h, char* into, std::size_t size, std::uint16_t& error) {
    const std::lock_guard<std::recursive_mutex> hold(f.lock);
    const long n = sys::readFile(h, into, size, error);
    count(f, f.read, h, n, true);
    return n;
  };
  fs.writeFile = [&f](sys::Handle h, const char* from, std::size_t size, std::uint16_t& error) {
    const std::lock_guard<std::recursive_mutex> hold(f.lock);
    const auto it = f.names.find(h);
    if (it != f.names.end() && it->second == f.fullFile && f.failingWrite > 0) {
      // Counts calls over all handles of the file: with `failingWrite` 3, two writes go through,
      // and the third and later ones return -1.
      if (++f.writes[it->second] >= f.failingWrite) {
        error = f.writeError;
        return -1L;
      }
    } else if (it != f.names.end() && it->second == f.fullFile) {
      // Room is reckoned from the bytes written through this table, not from the file's size. With
      // `writableBytes` 100 and 80 written, a write of 50 is cut to 20 and returns short; the next
      // finds no room and fails.
      const std::int64_t room = std::max<std::int64_t>(0, f.writableBytes - f.written[it->second]);
      if (room == 0) {
        error = f.writeError;
        return -1L;
      }
      size = std::min<std::size_t>(size, static_cast<std::size_t>(room));
    }
    const long n = sys::writeFile(h, from, size, error);
    count(f, f.written, h, n, false);
    return n;
  };
  fs.entryKind = [&f](const PathName& path) {
    const std::lock_guard<std::recursive_mutex> hold(f.lock);
    return seen(f, path) == Seen::Vanished ? sys::EntryKind::None : sys::entryKind(real(f, path));
  };
  fs.identityOfPath = [&f](const PathName& path) {
    const std::lock_guard<std::recursive_mutex> hold(f.lock);
    return seen(f, path) == Seen::Vanished ? qv::FileIdentity{}
                                           : sys::identityOfPath(real(f, path));
  };
  fs.isFolder = [&f](const PathName& path) {
    const std::lock_guard<std::recursive_mutex> hold(f.lock);
    return seen(f, path) != Seen::Vanished && sys::isFolder(real(f, path));
  };
  fs.eraseEntry = [&f](const PathName& path, std::uint16_t& error) {
    const std::lock_guard<std::recursive_mutex> hold(f.lock);
    if (seen(f, path) == Seen::Vanished) {
      error = qv::kFileNotFound;
      return false;
    }
    // After Replace this erases the replacement file.
    return sys::eraseEntry(real(f, path), error);
  };
  fs.makeFolder = [](const PathName& path, std::uint16_t& error) {
    return sys::makeFolder(path, error);
  };
  fs.removeFolder = [](const PathName& path, std::uint16_t& error) {
    return sys::removeFolder(path, error);
  };
  fs.listFolder = [&f](const PathName& path,
                       const std::function<void(std::string_view name)>& each) {
    const std::lock_guard<std::recursive_mutex> hold(f.lock);
    return sys::listFolder(path, [&](std::string_view name) {
      // A replaced entry is still listed under its own name; only a vanished one is left out.
      if (!(f.triggered && f.then == Faults::Then::Vanish && name == f.target)) each(name);
    });
  };
  // Several texts in one call: each through the faulty writeFile above, so that a
  // fault falls on the same byte however the texts are handed over.
  fs.writeGathered = [write = fs.writeFile](sys::Handle h, const std::string_view* texts,
                                            std::size_t count, std::uint16_t& error) {
    // `write` is a copy of the function set above, so this assignment must come after that one.
    // Capturing the local `fs` by reference would dangle after the return.
    return sys::writeOneByOne(write, h, texts, count, error);
  };
  return fs;
}

qv::FileSystem memoryFileSystem(MemoryFiles& m) {
  namespace sys = qv::sys;
  qv::FileSystem fs;
  // Null for a handle that is not open. The pointer stays good while other files are added, as a
  // map does not move its elements.
  auto fileOf = [&m](sys::Handle h) -> MemoryFiles::File* {
    const auto it = m.open.find(h);
    return it == m.open.end() ? nullptr : &m.files[it->second.name];
  };
  fs.openFile = [&m](const PathName& path, sys::OpenAs how, std::uint16_t& error) {
    const std::string name(path.view());
    const bool there = m.files.count(name) != 0;
    if ((how == sys::OpenAs::Read || how == sys::OpenAs::ReadOwn || how == sys::OpenAs::Update) &&
        !there) {
      error = qv::kFileNotFound;
      return sys::kNoHandle;
    }
    if (how == sys::OpenAs::CreateNew && there) {
      error = qv::kAccessDenied;
      return sys::kNoHandle;
    }
    // Only a name not yet there gets a new id; Replace empties an existing file and keeps its id,
    // unlike put().
    if (!there) m.files[name].id = m.nextId++;
    if (how == sys::OpenAs::Replace) m.files[name].bytes.clear();
    const sys::Handle h = m.nextHandle++;
    m.open[h] = MemoryFiles::Open{name, 0};
    return h;
  };
  fs.readFile = [&m, fileOf](sys::Handle h, char* into, std::size_t size, std::uint16_t&) {
    MemoryFiles::Open& o = m.open[h];
    const std::string& bytes = fileOf(h)->bytes;
    // With 10 bytes, the place at 8 and a size of 64, n is 2; at the end it is 0.
    const std::size_t n = std::min(size, bytes.size() - std::min(o.at, bytes.size()));
    bytes.copy(into, n, o.at);
    o.at += n;
    return static_cast<long>(n);
  };
  fs.writeFile = [&m, fileOf](sys::Handle h, const char* from, std::size_t size, std::uint16_t&) {
    MemoryFiles::Open& o = m.open[h];
    std::string& bytes = fileOf(h)->bytes;
    // Grown first, so that the replace below overwrites a full range: "XYZ" at place 4 of "abcdef"
    // makes 7 bytes, "abcdXYZ". A gap before the place is filled with zero bytes.
    if (bytes.size() < o.at + size) bytes.resize(o.at + size);
    bytes.replace(o.at, size, from, size);
    o.at += size;
    return static_cast<long>(size);
  };
  // False for a handle already closed or never given out.
  fs.closeFile = [&m](sys::Handle h, std::uint16_t&) { return m.open.erase(h) == 1; };
  fs.fileSize = [fileOf](sys::Handle h, std::uint16_t&) {
    return static_cast<std::int64_t>(fileOf(h)->bytes.size());
  };
  fs.readAt = [fileOf](sys::Handle h, std::int64_t offset, char* into, std::size_t size,
                       std::uint16_t&) {
    const std::string& bytes = fileOf(h)->bytes;
    // Held to the size because copy throws for a start beyond it; an offset past the end reads 0
    // bytes. The handle's own place is neither used nor moved.
    const auto from = std::min(bytes.size(), static_cast<std::size_t>(offset));
    return static_cast<long>(bytes.copy(into, size, from));
  };
  fs.truncateAt = [fileOf](sys::Handle h, std::int64_t size, std::uint16_t&) {
    fileOf(h)->bytes.resize(static_cast<std::size_t>(size));
    return true;
  };
  fs.seekToEnd = [&m, fileOf](sys::Handle h, std::uint16_t&) {
    m.open[h].at = fileOf(h)->bytes.size();
    return true;
  };
  fs.isFolderHandle = [](sys::Handle) { return false; };
  fs.identityOfHandle = [fileOf](sys::Handle h) {
    const MemoryFiles::File* f = fileOf(h);
    // The same values as identityOfPath gives for that file; only the id tells two files apart.
    return f == nullptr ? qv::FileIdentity{} : qv::FileIdentity{true, 1, f->id, true};
  };
  fs.entryKind = [&m](const PathName& path) {
    return m.files.count(std::string(path.view())) != 0 ? sys::EntryKind::File
                                                        : sys::EntryKind::None;
  };
  fs.identityOfPath = [&m](const PathName& path) {
    const auto it = m.files.find(std::string(path.view()));
    return it == m.files.end() ? qv::FileIdentity{}
                               : qv::FileIdentity{true, 1, it->second.id, true};
  };
  fs.isFolder = [](const PathName& path) { return path.view() == "."; };
  fs.linkTarget = [](const PathName&) { return std::optional<PathName>(); };
  fs.eraseEntry = [&m](const PathName& path, std::uint16_t& error) {
    if (m.files.erase(std::string(path.view())) == 1) return true;
    error = qv::kFileNotFound;
    return false;
  };
  fs.listFolder = [&m](const PathName&, const std::function<void(std::string_view name)>& each) {
    // The folder asked for is ignored and names come in sorted order. `each` must not erase the
    // file it is given, as the loop still stands on it.
    for (const auto& [name, file] : m.files)
      each(name);
    return std::uint16_t{0};
  };
  fs.missingNameError = [](const PathName&) { return std::uint16_t{qv::kFileNotFound}; };
  // One folder only: no other can be made.
  fs.makeFolder = [](const PathName&, std::uint16_t& error) {
    error = qv::kAccessDenied;
    return false;
  };
  fs.removeFolder = [](const PathName&, std::uint16_t& error) {
    error = qv::kAccessDenied;
    return false;
  };
  return fs;
}

}  // namespace qvtest
