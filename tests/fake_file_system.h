// A file system for tests: every call goes to the system, except the faults a
// test sets up, on any platform: a file whose writes fail once it holds so
// many bytes (a full disk, a failed write), and, once a chosen file has had
// so many bytes written to or read from it, an entry that vanishes, an entry
// that another file takes the place of, or a signal that asks the run to stop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "base/file_system.h"

namespace qvtest {

struct Faults {
  // Writes to the file of this name fail with `writeError` once it holds
  // `writableBytes` (what fits is written first), or, when `failingWrite` is
  // set, its write of that number (from 1) fails and every later one too.
  std::string fullFile;
  std::int64_t writableBytes = 0;
  std::uint16_t writeError = 101;
  int failingWrite = 0;
  std::map<std::string, int> writes;  // calls, by last part of the name

  enum class Then { Nothing, Vanish, Replace, Signal, Call };
  // When the file `trigger` has had more than `afterBytes` written to it (or,
  // with `onRead`, read from it): the entry `target` names nothing from then
  // on (Vanish), or leads to the file `replacement` of its folder (Replace),
  // or the stop signal `signal` arrives (Signal), or `call` is called (Call:
  // another process's doing, at that moment).
  std::string trigger;
  bool onRead = false;
  std::int64_t afterBytes = 0;
  Then then = Then::Nothing;
  std::string target;
  std::string replacement;
  int signal = 0;
  std::function<void()> call;

  // Kept by the file system, under its lock, which every call takes, so that
  // a run may call it on several threads: whether the fault of `trigger` came.
  std::recursive_mutex lock;
  bool triggered = false;
  std::map<std::intptr_t, std::string> names;         // open handle -> last part of its name
  std::map<std::string, std::int64_t> written, read;  // bytes by last part of the name
};

// A file system over the system's own with `faults`, which must outlive it.
qv::FileSystem faultyFileSystem(Faults& faults);

// Files that live in memory only, by name (one folder, no links).
struct MemoryFiles {
  struct File {
    std::string bytes;
    std::uint64_t id = 0;
  };
  struct Open {
    std::string name;
    std::size_t at = 0;
  };
  std::map<std::string, File> files;
  std::map<std::intptr_t, Open> open;
  std::uint64_t nextId = 1;
  std::intptr_t nextHandle = 100;

  // Makes the file `name` hold `bytes`, a new file.
  void put(const std::string& name, const std::string& bytes) {
    files[name] = File{bytes, nextId++};
  }
};

// A file system whose files are those of `files`, which must outlive it.
qv::FileSystem memoryFileSystem(MemoryFiles& files);

}  // namespace qvtest
