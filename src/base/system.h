// The calls the program makes of the operating system, the same on every
// platform: files by handle, entries by name, folder listings, the
// environment, the standard streams, the signals that stop a run and the
// command line. Each platform has one source of its own behind these
// functions; nothing outside it knows which platform it runs on. Names are
// bytes in UTF-8; a failed call gives the program's error number (2 file not
// found, 3 path not found or too long, 4 too many open files, 5 access
// denied, 101 disk full, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/path_name.h"

namespace qv {

// Which file on disk a name or handle leads to; two names of one file give
// equal ones.
struct FileIdentity {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool regular = false;  // a plain file, which may be opened again for the same bytes
};
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

namespace sys {

using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

// The separator of the elements of PATH, and the separator put between a
// folder and a name.
extern const char kPathListSeparator;
extern const char kFolderSeparator;
// True for a character that separates the folders of a path.
bool isFolderSeparator(char c);

enum class OpenAs {
  Read,       // an existing file, from its first byte
  ReadOwn,    // as Read, for a file the run made: a FIFO in its place is never waited on
  Replace,    // created, or an existing one emptied, for writing
  Update,     // an existing file, for reading and writing
  CreateNew,  // created by exactly this name, never through an entry that is there
};
// Opens `path`; kNoHandle and `error` set when it fails. A wait (a FIFO with
// no writer) that a stop signal breaks off fails with kInterrupted; so does a
// read.
Handle openFile(const PathName& path, OpenAs how, std::uint16_t& error);
// Bytes read (0 at the end of the data) or written; -1 and `error` on a failure.
long readFile(Handle h, char* into, std::size_t size, std::uint16_t& error);
long writeFile(Handle h, const char* from, std::size_t size, std::uint16_t& error);
// The bytes of `count` texts written one after another in one call where the
// system has one, as writeFile() writes one text: the bytes written, fewer
// than all of them when the system writes less at once; -1 and `error` on a
// failure before any.
long writeGathered(Handle h, const std::string_view* texts, std::size_t count,
                   std::uint16_t& error);
// writeGathered() done by `write` (as writeFile) one text after another,
// where there is no call for several.
template <typename Write>
long writeOneByOne(Write&& write, Handle h, const std::string_view* texts, std::size_t count,
                   std::uint16_t& error) {
  long written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const long put = write(h, texts[i].data(), texts[i].size(), error);
    if (put < 0) return written > 0 ? written : -1;
    written += put;
    if (static_cast<std::size_t>(put) < texts[i].size()) break;
  }
  return written;
}
bool closeFile(Handle h, std::uint16_t& error);
// The size of the open file; -1 and `error` on a failure.
std::int64_t fileSize(Handle h, std::uint16_t& error);
// Reads up to `size` bytes from `offset`; the number read, -1 on a failure.
long readAt(Handle h, std::int64_t offset, char* into, std::size_t size, std::uint16_t& error);
// Cuts the file off at `size`.
bool truncateAt(Handle h, std::int64_t size, std::uint16_t& error);
// Moves the position to the end of the file, where the next write goes.
bool seekToEnd(Handle h, std::uint16_t& error);
bool isFolderHandle(Handle h);
FileIdentity identityOfHandle(Handle h);

enum class EntryKind { None, File, Folder, Link, Other };
// What `path` itself names: a link is a link, whether it leads anywhere or not.
EntryKind entryKind(const PathName& path);
// The file `path` leads to, links followed; not existing when there is none.
FileIdentity identityOfPath(const PathName& path);
// What a look at `path` (links followed) finds without opening it: whether
// it exists, whether it is a plain file, its size and when it was last
// written (in the system's own units). Two looks that differ in any of them
// find a changed file.
struct FileLook {
  bool exists = false;
  bool regular = false;
  std::int64_t size = 0;
  std::int64_t written = 0;
  bool operator==(const FileLook&) const = default;
};
FileLook lookAtPath(const PathName& path);
// True when `path`, links followed, names a folder.
bool isFolder(const PathName& path);
// Where the link `path` points, as written in it; nothing when it is no link
// or cannot be read.
std::optional<PathName> linkTarget(const PathName& path);
// Deletes the entry `path`.
bool eraseEntry(const PathName& path, std::uint16_t& error);
// Makes the folder `path`, which must not exist (any entry of its name fails
// with 5), private to its owner while it is filled.
bool makeFolder(const PathName& path, std::uint16_t& error);
// Removes the empty folder `path`.
bool removeFolder(const PathName& path, std::uint16_t& error);
// Calls `each` with the name of every entry of the folder `path`; gives 0, or
// the error number of the listing that failed (2 or 3 when there is no such
// folder, 5 a folder that may not be read, 203 no memory for the listing).
std::uint16_t listFolder(const PathName& path,
                         const std::function<void(std::string_view name)>& each);
// The program's error number of the system's own error code `code` for a call
// on `path` (errno on POSIX, GetLastError() on Windows).
std::uint16_t errorOfSystemCode(int code, const PathName& path);
// The error number of a name that names nothing: 2 when its folder exists, 3
// when it does not.
std::uint16_t missingNameError(const PathName& path);

// The value of the environment entry `name` (matched without regard to the
// case of a-z), or nothing when there is none.
std::optional<std::string> environmentValue(std::string_view name);

enum class Stream { Output, Error };
// Writes all of `text`; false when the stream takes it not, or not whole.
bool writeStream(Stream s, std::string_view text);
// True when the console (standard error) is a terminal that takes the usual
// control sequences.
bool consoleIsTerminal();
// Each standard stream that is closed is opened on the null device.
void openClosedStandardStreams();

// For its life, Ctrl-C, a request to end and the loss of the terminal or
// window only raise the interrupt flag (only the first of them counts), and a
// full file or a closed stream show as failed operations rather than killing
// the process. Its end puts back what the process did with them before,
// unless one of them came: then later ones are let go until the process ends.
class SignalGuard {
 public:
  SignalGuard();
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  // What was there before, in the system's own records.
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Grows the stack of this thread, at the start of the program, by as much as
// the run ever needs, so that it never has to grow later: under a limit of
// address space a stack that cannot grow ends the program with no word,
// where a table that finds no memory stops the run in order. False when the
// room is not to be had.
bool holdStackRoom();

// Has the C library grow its heaps in steps of some megabytes rather than
// by what each allocation lacks, at the start of the program: every step
// changes the process's map of memory, which waits for the page faults of all
// the threads and holds them up.
void growHeapsInLargeSteps();

// For a station run, whose memory is mostly touched once and kept to the
// end: has the C library give this thread's allocations from its main heap,
// grown in one step, and asks the system to back that heap by large pages
// where it can (a run of 100,000 QSOs on one thread: some 4,800 of its
// 5,800 page faults gone, a fifth of its time). Not under a limit of memory,
// nor when the step finds no room: the heap then grows as it comes. Once;
// the later calls do nothing.
void takeMemoryInLargePages();

// For the committee's check, whose threads make and drop texts of some
// hundreds of kilobytes, a station's page after another's: has the C
// library give blocks below 4 MiB from its heaps rather than map each apart
// and unmap it again, which holds up every thread of the run while the
// system forgets the map on each core (the check of a contest of 2,000 logs
// on 15 cores: its pages written in a quarter of the time). Larger blocks,
// the pages of the longest logs, still come and go as maps of their own.
void keepLargeBlocksInHeaps();

// A block of memory of its own, taken from the system in small pages and
// given back when it goes: for memory that several threads first write at
// once. A large page is cleared whole by the first thread that touches it,
// which on a virtual machine whose memory was given back to its host takes
// milliseconds, while the threads that wait for that thread's work wait.
struct SmallPages {
  SmallPages() = default;
  SmallPages(SmallPages&& other) noexcept
      : bytes(std::exchange(other.bytes, nullptr)), size(std::exchange(other.size, 0)) {}
  SmallPages& operator=(SmallPages&& other) noexcept {
    std::swap(bytes, other.bytes);
    std::swap(size, other.size);
    return *this;
  }
  ~SmallPages();
  char* bytes = nullptr;
  std::size_t size = 0;
};
// `size` bytes of small pages; throws std::bad_alloc when the system gives none.
SmallPages takeSmallPages(std::size_t size);

// Keeps the signals that stop a run away from this thread, a helper of the
// run's own, so that they reach the thread that acts on them (and whose
// blocked reads and writes they cut short).
void keepSignalsAway();

// The command line as UTF-8 words, the program's name first.
struct ProgramArguments {
  std::vector<std::string> words;
  std::vector<const char*> argv;
};
ProgramArguments programArguments(int argc, char** argv);

}  // namespace sys
}  // namespace qv
