#include "fake_file_system.h"

#include <algorithm>

#include "base/interrupt.h"
#include "base/stops.h"

namespace qvtest {

namespace {

using qv::PathName;

std::string lastPartOf(std::string_view path) {
  const std::size_t at = path.find_last_of("/\\");
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

// The path with its last part replaced by `name`.
PathName withLastPart(std::string_view path, const std::string& name) {
  const std::size_t at = path.find_last_of("/\\");
  return PathName(std::string(at == std::string_view::npos ? "" : path.substr(0, at + 1)) + name);
}

void count(Faults& f, std::map<std::string, std::int64_t>& bytes, qv::sys::Handle h, long n,
           bool reading) {
  const auto it = f.names.find(h);
  if (it == f.names.end() || n <= 0) return;
  bytes[it->second] += n;
  if (f.triggered || f.then == Faults::Then::Nothing || it->second != f.trigger ||
      reading != f.onRead || bytes[it->second] <= f.afterBytes)
    return;
  f.triggered = true;
  if (f.then == Faults::Then::Signal) {
    qv::firstStopSignal = f.signal;
    qv::interruptFlag = f.signal;
  }
}

// What `path` names now: nothing (vanished), another file (replaced), itself.
enum class Seen { Vanished, Replaced, Itself };
Seen seen(const Faults& f, const PathName& path) {
  if (!f.triggered || lastPartOf(path.view()) != f.target) return Seen::Itself;
  return f.then == Faults::Then::Vanish    ? Seen::Vanished
         : f.then == Faults::Then::Replace ? Seen::Replaced
                                           : Seen::Itself;
}

PathName real(const Faults& f, const PathName& path) {
  return seen(f, path) == Seen::Replaced ? withLastPart(path.view(), f.replacement) : path;
}

}  // namespace

qv::FileSystem faultyFileSystem(Faults& f) {
  namespace sys = qv::sys;
  qv::FileSystem fs = qv::systemFileSystem();
  fs.openFile = [&f](const PathName& path, sys::OpenAs how, std::uint16_t& error) {
    if (seen(f, path) == Seen::Vanished && how != sys::OpenAs::Replace &&
        how != sys::OpenAs::CreateNew) {
      error = qv::kFileNotFound;
      return sys::kNoHandle;
    }
    const sys::Handle h = sys::openFile(real(f, path), how, error);
    if (h != sys::kNoHandle) f.names[h] = lastPartOf(path.view());
    return h;
  };
  fs.closeFile = [&f](sys::Handle h, std::uint16_t& error) {
    f.names.erase(h);
    return sys::closeFile(h, error);
  };
  fs.readFile = [&f](sys::Handle h, char* into, std::size_t size, std::uint16_t& error) {
    const long n = sys::readFile(h, into, size, error);
    count(f, f.read, h, n, true);
    return n;
  };
  fs.writeFile = [&f](sys::Handle h, const char* from, std::size_t size, std::uint16_t& error) {
    const auto it = f.names.find(h);
    if (it != f.names.end() && it->second == f.fullFile) {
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
    return seen(f, path) == Seen::Vanished ? sys::EntryKind::None : sys::entryKind(real(f, path));
  };
  fs.identityOfPath = [&f](const PathName& path) {
    return seen(f, path) == Seen::Vanished ? qv::FileIdentity{}
                                           : sys::identityOfPath(real(f, path));
  };
  fs.isFolder = [&f](const PathName& path) {
    return seen(f, path) != Seen::Vanished && sys::isFolder(real(f, path));
  };
  fs.eraseEntry = [&f](const PathName& path, std::uint16_t& error) {
    if (seen(f, path) == Seen::Vanished) {
      error = qv::kFileNotFound;
      return false;
    }
    return sys::eraseEntry(real(f, path), error);
  };
  fs.listFolder = [&f](const PathName& path,
                       const std::function<void(std::string_view name)>& each) {
    return sys::listFolder(path, [&](std::string_view name) {
      if (!(f.triggered && f.then == Faults::Then::Vanish && name == f.target)) each(name);
    });
  };
  return fs;
}

}  // namespace qvtest
