// The system calls of a POSIX system (Linux).
#include <dirent.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/error_numbers.h"
#include "base/interrupt.h"
#include "base/system.h"

extern char** environ;

namespace qv::sys {

const char kPathListSeparator = ':';
const char kFolderSeparator = '/';

bool isFolderSeparator(char c) {
  return c == '/';
}

namespace {

// Device and inode are kept together because inode numbers repeat from one file system to the
// next.
FileIdentity identityOfStat(const struct stat& st) {
  return FileIdentity{true, static_cast<std::uint64_t>(st.st_dev),
                      static_cast<std::uint64_t>(st.st_ino), S_ISREG(st.st_mode)};
}

// Stands in for the path in calls on a handle. It has no separator, so an ENOENT there becomes
// kFileNotFound without a look at any folder.
const PathName kNoPath;

}  // namespace

// Folds the system's codes into the program's numbers; a code without a case passes through with
// its own value. The code comes by value, so the folder look-up in missingNameError() may change
// errno without harm.
std::uint16_t errorOfSystemCode(int err, const PathName& path) {
  switch (err) {
    case ENOENT:
      return missingNameError(path);
    case ENOTDIR:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    // An entry already in the way, met by CreateNew or makeFolder(), counts as access denied.
    case EEXIST:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    case EIO:
      return kDeviceFailure;
    case ENOMEM:
      return kOutOfMemory;
    default:
      return static_cast<std::uint16_t>(err);
  }
}

namespace {

// The error number of the call that just failed.
std::uint16_t lastError(const PathName& path = kNoPath) {
  // Reads errno, so it has to be called before anything else that could overwrite it.
  return errorOfSystemCode(errno, path);
}

}  // namespace

Handle openFile(const PathName& path, OpenAs how, std::uint16_t& error) {
  if (path.tooLong) {
    error = kPathNotFound;
    return kNoHandle;
  }
  int flags = O_CLOEXEC;
  switch (how) {
    case OpenAs::Read:
      flags |= O_RDONLY;
      break;
    case OpenAs::ReadOwn:
      // Without O_NONBLOCK, opening a FIFO that has no writer would block. The flag is only for
      // the open and is taken off again below.
      flags |= O_RDONLY | O_NONBLOCK;
      break;
    case OpenAs::Replace:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenAs::Update:
      flags |= O_RDWR;
      break;
    case OpenAs::CreateNew:
      // O_EXCL makes the open fail when any entry has this name, even a link that leads nowhere.
      flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
      break;
  }
  for (;;) {
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd >= 0) {
      // Opened without waiting; read as any file from here on.
      if ((flags & O_NONBLOCK) != 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    // Only an interrupted open is tried again, and only while no stop is pending; any other
    // failure goes on to the error number below.
    if (errno != EINTR) break;
    if (interruptPending()) {
      error = kInterrupted;
      return kNoHandle;
    }
  }
  error = lastError(path);
  return kNoHandle;
}

// One successful read may bring fewer bytes than asked for, so a short count is not the end of the
// data; only 0 is. EINTR means that no byte was taken yet, so trying again loses nothing.
long readFile(Handle h, char* into, std::size_t size, std::uint16_t& error) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(h), into, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) break;
    if (interruptPending()) {
      error = kInterrupted;
      return -1;
    }
  }
  error = lastError();
  return -1;
}

// Unlike readFile(), this tries again after a signal even when a stop is pending, so an interrupt
// does not make a write fail. The count may be less than `size`, and the caller has to write the
// rest.
long writeFile(Handle h, const char* from, std::size_t size, std::uint16_t& error) {
  for (;;) {
    const ssize_t n = ::write(static_cast<int>(h), from, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) break;
  }
  error = lastError();
  return -1;
}

long writeGathered(Handle h, const std::string_view* texts, std::size_t count,
                   std::uint16_t& error) {
  // At most IOV_MAX texts a call: the caller writes the rest after them.
#if defined(IOV_MAX)
  constexpr std::size_t kMostTexts = IOV_MAX < 1024 ? IOV_MAX : 1024;
#else
  constexpr std::size_t kMostTexts = 16;  // the least POSIX allows
#endif
  iovec pieces[kMostTexts];
  const std::size_t n = count < kMostTexts ? count : kMostTexts;
  for (std::size_t i = 0; i < n; ++i)
    pieces[i] = {const_cast<char*>(texts[i].data()), texts[i].size()};
  for (;;) {
    const ssize_t put = ::writev(static_cast<int>(h), pieces, static_cast<int>(n));
    if (put >= 0) return static_cast<long>(put);
    if (errno != EINTR) break;
  }
  error = lastError();
  return -1;
}

bool closeFile(Handle h, std::uint16_t& error) {
  // Not tried again on EINTR: Linux has already released the descriptor by then, and a second
  // close could hit a file that another thread has just opened under the same number.
  if (::close(static_cast<int>(h)) == 0) return true;
  error = lastError();
  return false;
}

std::int64_t fileSize(Handle h, std::uint16_t& error) {
  struct stat st;
  if (::fstat(static_cast<int>(h), &st) == 0) return st.st_size;
  error = lastError();
  return -1;
}

long readAt(Handle h, std::int64_t offset, char* into, std::size_t size, std::uint16_t& error) {
  // pread leaves the file position alone, so these reads do not disturb readFile() on the same
  // handle.
  const ssize_t n = ::pread(static_cast<int>(h), into, size, static_cast<off_t>(offset));
  if (n >= 0) return static_cast<long>(n);
  error = lastError();
  return -1;
}

bool truncateAt(Handle h, std::int64_t size, std::uint16_t& error) {
  // The position does not move with the cut. If it lies past the new end, the next write leaves a
  // gap of zeros unless seekToEnd() is called first.
  if (::ftruncate(static_cast<int>(h), static_cast<off_t>(size)) == 0) return true;
  error = lastError();
  return false;
}

bool seekToEnd(Handle h, std::uint16_t& error) {
  if (::lseek(static_cast<int>(h), 0, SEEK_END) >= 0) return true;
  error = lastError();
  return false;
}

bool isFolderHandle(Handle h) {
  struct stat st;
  return ::fstat(static_cast<int>(h), &st) == 0 && S_ISDIR(st.st_mode);
}

FileIdentity identityOfHandle(Handle h) {
  struct stat st;
  // An empty identity has `exists` false, so sameFile() matches it with nothing, not even another
  // empty one.
  if (::fstat(static_cast<int>(h), &st) != 0) return {};
  return identityOfStat(st);
}

EntryKind entryKind(const PathName& path) {
  struct stat st;
  // lstat looks at the link itself; with stat the Link case below could never be met. Every
  // failure counts as None, also a folder on the way that may not be searched.
  if (path.tooLong || ::lstat(path.c_str(), &st) != 0) return EntryKind::None;
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  return EntryKind::Other;
}

FileIdentity identityOfPath(const PathName& path) {
  struct stat st;
  if (path.tooLong || ::stat(path.c_str(), &st) != 0) return {};
  return identityOfStat(st);
}

FileLook lookAtPath(const PathName& path) {
  struct stat st;
  if (path.tooLong || ::stat(path.c_str(), &st) != 0) return {};
  return FileLook{true, S_ISREG(st.st_mode), static_cast<std::int64_t>(st.st_size),
                  static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool isFolder(const PathName& path) {
  struct stat st;
  return !path.tooLong && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<PathName> linkTarget(const PathName& path) {
  char target[kMaxPath];
  if (path.tooLong) return std::nullopt;
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
  // readlink adds no NUL and cuts a long target without a word. A completely filled buffer may
  // therefore hold a cut target and is refused; the longest one accepted, 4095 bytes, just fits a
  // PathName.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return std::nullopt;
  return PathName(std::string_view(target, static_cast<std::size_t>(n)));
}

bool eraseEntry(const PathName& path, std::uint16_t& error) {
  if (path.tooLong) {
    error = kPathNotFound;
    return false;
  }
  // Removes a link itself, not what it leads to. A folder is refused with EISDIR on Linux, which
  // becomes kAccessDenied.
  if (::unlink(path.c_str()) == 0) return true;
  error = lastError(path);
  return false;
}

bool makeFolder(const PathName& path, std::uint16_t& error) {
  if (path.tooLong) {
    error = kPathNotFound;
    return false;
  }
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  error = lastError(path);
  return false;
}

bool removeFolder(const PathName& path, std::uint16_t& error) {
  if (path.tooLong) {
    error = kPathNotFound;
    return false;
  }
  // A folder that still has entries fails with ENOTEMPTY, which has no case in errorOfSystemCode()
  // and so keeps the system's number.
  if (::rmdir(path.c_str()) == 0) return true;
  error = lastError(path);
  return false;
}

std::uint16_t listFolder(const PathName& path,
                         const std::function<void(std::string_view name)>& each) {
  if (path.tooLong) return kPathNotFound;
  DIR* d = ::opendir(path.c_str());
  if (d == nullptr) return lastError(path);
  // The folder is closed whatever `each` does.
  struct Closer {
    DIR* d;
    ~Closer() { ::closedir(d); }
  } closer{d};
  for (;;) {
    // readdir gives null both at the end and on a failure, and only errno tells them apart. It is
    // cleared on every round because `each` may have left a value in it.
    errno = 0;
    const dirent* e = ::readdir(d);
    if (e == nullptr) return errno == 0 ? 0 : lastError(path);
    // The names "." and ".." are passed on too. The view is good only until the next readdir, so
    // `each` must copy a name it wants to keep.
    each(e->d_name);
  }
}

std::optional<std::string> environmentValue(std::string_view name) {
  if (environ == nullptr) return std::nullopt;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // The length test keeps the index inside the entry, and the "=" right after the name rules out
    // longer names: for "PATH", "PATHEXT=x" has an "E" at index 4 and is passed over.
    if (entry.size() <= name.size() || entry[name.size()] != '=') continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = lower(entry[i]) == lower(name[i]);
    // The first match wins. An entry with nothing after the "=" gives an empty string, which is
    // not the same as no entry.
    if (same) return std::string(entry.substr(name.size() + 1));
  }
  return std::nullopt;
}

bool writeStream(Stream s, std::string_view text) {
  const int fd = s == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // A count of 0 is taken as a failure too, or the loop could go round for ever without getting
    // on.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool consoleIsTerminal() {
  if (::isatty(STDERR_FILENO) != 1) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// Were a standard descriptor left closed, the next file opened would get its number, and text
// meant for the console or the output would land in that file.
void openClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

namespace {

// The signals that stop a run, with the flag each raises, and those ignored.
struct StopSignalOf {
  int signal;
  int flag;
};
constexpr StopSignalOf kStopSignals[] = {
    {SIGINT, kInterruptSignal}, {SIGTERM, kTerminateSignal}, {SIGHUP, kHangUpSignal}};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
// One slot for each signal changed. The guard's constructor and destructor walk both tables in the
// same order, so slot n belongs to the same signal in both.
constexpr std::size_t kSaved = std::size(kStopSignals) + std::size(kIgnoredSignals);

extern "C" void onStopSignal(int signal) {
  const int savedErrno = errno;
  // Only the first signal counts; any later one while the run stops is let go.
  if (firstStopSignal == 0) {
    for (const StopSignalOf& s : kStopSignals) {
      if (s.signal == signal) {
        firstStopSignal = s.flag;
        interruptFlag = s.flag;
      }
    }
  }
  errno = savedErrno;
}

}  // namespace

struct SignalGuard::Saved {
  struct sigaction old[kSaved];
};

SignalGuard::SignalGuard() : saved_(std::make_unique<Saved>()) {
  // Both flags are cleared before the handlers go in; the other way round, a signal arriving in
  // between would be wiped out.
  firstStopSignal = 0;
  interruptFlag = 0;
  struct sigaction act = {};
  act.sa_handler = onStopSignal;
  sigemptyset(&act.sa_mask);
  act.sa_flags = 0;  // no SA_RESTART: a blocked open or read returns
  struct sigaction ignore = {};
  // With these ignored, a write to a closed pipe fails with EPIPE and one past the file size limit
  // with EFBIG, so the caller sees an error number.
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  std::size_t n = 0;
  struct sigaction* old = saved_->old;
  for (const StopSignalOf& s : kStopSignals)
    sigaction(s.signal, &act, &old[n++]);
  for (int signal : kIgnoredSignals)
    sigaction(signal, &ignore, &old[n++]);
}

SignalGuard::~SignalGuard() {
  // A run that a signal stopped keeps the handler, which lets every later
  // signal go, so that the process ends with the first one's exit code.
  if (firstStopSignal != 0) return;
  const struct sigaction* old = saved_->old;
  std::size_t n = 0;
  for (const StopSignalOf& s : kStopSignals)
    sigaction(s.signal, &old[n++], nullptr);
  for (int signal : kIgnoredSignals)
    sigaction(signal, &old[n++], nullptr);
}

namespace {

// More than the deepest run's stack (its largest frames take some 10 KiB).
constexpr std::size_t kStackRoom = std::size_t{256} << 10;

// Touches the stack below this frame, a page at a time.
[[gnu::noinline]] void touchStack() {
  char room[kStackRoom];
  // Volatile, because the compiler could otherwise drop writes to an array that nobody reads.
  volatile char* const bytes = room;
  for (std::size_t at = 0; at < kStackRoom; at += 4096)
    bytes[at] = 0;
  // The loop makes 64 steps, the last at 258048. An array that does not start on a page boundary
  // reaches into a 65th page, which this write touches.
  bytes[kStackRoom - 1] = 0;
}

}  // namespace

#if defined(__GLIBC__)
// Each thread's heap grows by 4 MiB of address space at a time; its pages
// are still given only as they are first touched.
constexpr int kHeapPad = 4 << 20;
#endif

void growHeapsInLargeSteps() {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, kHeapPad);
#endif
}

void takeMemoryInLargePages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  static bool taken = false;
  if (taken) return;
  taken = true;
  // Under a limit of memory the heap grows as it comes: a step of its size
  // would run into the limit long before the run's tables do.
  for (const int limited : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit = {};
    if (::getrlimit(limited, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return;
  }
  constexpr std::size_t kHeapStep = std::size_t{64} << 20, kLargePage = std::size_t{2} << 20;
  // Blocks below the step come from the heap rather than from maps of their
  // own, and the heap is neither grown nor given back in small steps.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapStep));
  mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHeapStep));
  // A block that grows the heap by the step; the heap from the first large
  // page in it to its end is then backed by large pages as it is touched.
  void* block = std::malloc(kLargePage);
  if (block == nullptr) {
    // No room for the step: the heap as it was (the C library's thresholds).
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TOP_PAD, kHeapPad);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    return;
  }
  const auto from = (reinterpret_cast<std::uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  // Only a block of the heap itself (a checking allocator's is elsewhere).
  if (from < end && end - from <= 2 * kHeapStep)
    ::madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
  std::free(block);
#endif
}

void keepLargeBlocksInHeaps() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

SmallPages takeSmallPages(std::size_t size) {
  SmallPages pages;
  if (size == 0) return pages;
  void* const at =
      ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_NOHUGEPAGE)
  // Where the system backs all memory by large pages unless it is told not to.
  ::madvise(at, size, MADV_NOHUGEPAGE);
#endif
  pages.bytes = static_cast<char*>(at);
  pages.size = size;
  return pages;
}

SmallPages::~SmallPages() {
  if (bytes != nullptr) ::munmap(bytes, size);
}

void keepSignalsAway() {
  sigset_t all;
  // SIGKILL and SIGSTOP cannot be blocked and still act. Threads started from this one inherit the
  // mask.
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

bool holdStackRoom() {
  // The room is first asked for as address space, and given back for the
  // stack to grow into: when a limit leaves none, the answer is false rather
  // than a fault.
  void* room = ::mmap(nullptr, kStackRoom + (std::size_t{64} << 10), PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // The trial asks for 320 KiB, 64 more than touchStack() uses, and a refusal returns before the
  // stack is touched.
  if (room == MAP_FAILED) return false;
  ::munmap(room, kStackRoom + (std::size_t{64} << 10));
  touchStack();
  return true;
}

ProgramArguments programArguments(int argc, char** argv) {
  ProgramArguments args;
  for (int i = 0; i < argc; ++i)
    args.words.emplace_back(argv[i]);
  // Runs only once `words` is complete: while the vector grows its strings may move, and a short
  // string keeps its characters inside itself, so pointers taken earlier would dangle. For the
  // same reason a copy of the whole struct still points into the original's words.
  for (const std::string& w : args.words)
    args.argv.push_back(w.c_str());
  return args;
}

}  // namespace qv::sys
