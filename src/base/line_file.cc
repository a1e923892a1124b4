#include "base/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/file_names.h"
#include "base/interrupt.h"
#include "base/stops.h"

namespace qv {

namespace {

constexpr int kCtrlZWindow = 128;

// The bytes that end the text of a line: CR, LF and Ctrl-Z.
struct LineStops {
  bool stop[256] = {};
  constexpr LineStops() {
    stop[static_cast<unsigned char>('\r')] = true;
    stop[static_cast<unsigned char>('\n')] = true;
    stop[static_cast<unsigned char>(kCtrlZ)] = true;
  }
};
constexpr LineStops kLineStops;
inline bool isLineStop(char c) {
  return kLineStops.stop[static_cast<unsigned char>(c)];
}

// The first CR, LF or Ctrl-Z in [p, end), or `end` when there is none.
const char* findLineStop(const char* p, const char* end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time.
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), ctrlZ = _mm_set1_epi8(kCtrlZ);
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)),
                     _mm_cmpeq_epi8(block, ctrlZ));
    const int found = _mm_movemask_epi8(stops);
    if (found != 0) return p + __builtin_ctz(static_cast<unsigned>(found));
    p += 16;
  }
#endif
  while (p < end && !isLineStop(*p))
    ++p;
  return p;
}

bool failed(const LineFile& f) {
  return f.error != 0;
}

void fail(LineFile& f, std::uint16_t code) {
  if (f.error == 0) f.error = code;
}

void failErrno(LineFile& f, int err) {
  fail(f, errorNumberOf(err, f.name));
}

enum class OnInterrupt { Stop, Finish };

// Writes out the buffer; a short write is a disk write error. A write that an
// interrupt breaks off stops the run, unless the file is being closed on the
// way out.
void flushBuffer(LineFile& f, OnInterrupt onInterrupt = OnInterrupt::Stop) {
  int done = 0;
  while (done < f.fill) {
    const ssize_t n = ::write(f.fd, f.buffer + done, static_cast<std::size_t>(f.fill - done));
    if (n < 0) {
      if (errno == EINTR) {
        if (onInterrupt == OnInterrupt::Stop) actOnInterrupt();
        continue;
      }
      f.fill = 0;
      failErrno(f, errno);
      return;
    }
    if (n == 0) {
      f.fill = 0;
      fail(f, kDiskWriteError);
      return;
    }
    done += static_cast<int>(n);
  }
  f.fill = 0;
}

// Makes sure an unread byte is in the buffer; false at the end of the data.
bool fillBuffer(LineFile& f) {
  if (f.pos < f.fill) return true;
  if (f.endOfData) return false;
  // A line without end (a device that never runs dry) is skipped a buffer at
  // a time; an interrupt is acted on between two of them.
  actOnInterrupt();
  for (;;) {
    const ssize_t n = ::read(f.fd, f.buffer, sizeof f.buffer);
    if (n < 0) {
      if (errno == EINTR) {
        actOnInterrupt();
        continue;
      }
      failErrno(f, errno);
      f.endOfData = true;
      return false;
    }
    f.pos = 0;
    f.fill = static_cast<int>(n);
    if (n == 0) f.endOfData = true;
    return n > 0;
  }
}

void closeQuietly(LineFile& f) {
  if (f.mode == FileMode::Writing) {
    const std::uint16_t saved = f.error;
    f.error = 0;
    flushBuffer(f, OnInterrupt::Finish);
    f.error = saved;
  }
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  f.mode = FileMode::Closed;
  f.pos = f.fill = 0;
  f.endOfData = false;
}

bool prepareOpen(LineFile& f) {
  if (failed(f)) return false;
  if (!f.bound) {
    fail(f, kFileNotBound);
    return false;
  }
  if (f.mode != FileMode::Closed) closeFile(f);
  if (f.name.tooLong) fail(f, kPathNotFound);
  return !failed(f);
}

// open(2) that waits (a FIFO without a writer) until an interrupt comes.
int openFile(const PathName& path, int flags) {
  for (;;) {
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
    actOnInterrupt();
  }
}

void startMode(LineFile& f, int fd, FileMode mode) {
  f.fd = fd;
  f.mode = mode;
  f.pos = f.fill = 0;
  f.endOfData = false;
}

void put(LineFile& f, std::string_view bytes) {
  while (!bytes.empty() && !failed(f)) {
    const std::size_t room = sizeof f.buffer - static_cast<std::size_t>(f.fill);
    const std::size_t n = std::min(room, bytes.size());
    std::memcpy(f.buffer + f.fill, bytes.data(), n);
    f.fill += static_cast<int>(n);
    bytes.remove_prefix(n);
    if (f.fill == static_cast<int>(sizeof f.buffer)) flushBuffer(f);
  }
}

bool writable(LineFile& f) {
  if (failed(f)) return false;
  if (f.mode != FileMode::Writing) {
    fail(f, kNotOpenForWriting);
    return false;
  }
  return true;
}

void putPadding(LineFile& f, int count) {
  static constexpr char kBlanks[64] = {
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  while (count > 0) {
    const int n = std::min(count, 64);
    put(f, std::string_view(kBlanks, static_cast<std::size_t>(n)));
    count -= n;
  }
}

}  // namespace

LineFile::~LineFile() {
  if (mode != FileMode::Closed) closeQuietly(*this);
}

void bindName(LineFile& f, const PathName& name) {
  if (f.mode != FileMode::Closed) closeQuietly(f);
  f.name = name;
  f.bound = true;
  f.error = 0;
}

void openRead(LineFile& f) {
  if (!prepareOpen(f)) return;
  const PathName real = caseBlindPath(f.name);
  const int fd = openFile(real, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failErrno(f, errno);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(f, kAccessDenied);
  }
  startMode(f, fd, FileMode::Reading);
}

void openWrite(LineFile& f) {
  if (!prepareOpen(f)) return;
  const PathName real = caseBlindPath(f.name);
  const int fd = openFile(real, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return failErrno(f, errno);
  startMode(f, fd, FileMode::Writing);
}

FileIdentity createNew(LineFile& f) {
  if (!prepareOpen(f)) return {};
  // Exactly this name, and never through an entry that is there already.
  const int fd = openFile(f.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    failErrno(f, errno);
    return {};
  }
  startMode(f, fd, FileMode::Writing);
  struct stat st;
  if (::fstat(fd, &st) != 0) return {};
  return FileIdentity{true, static_cast<std::uint64_t>(st.st_dev),
                      static_cast<std::uint64_t>(st.st_ino)};
}

void openAppend(LineFile& f) {
  if (!prepareOpen(f)) return;
  const PathName real = caseBlindPath(f.name);
  const int fd = openFile(real, O_RDWR | O_CLOEXEC);
  if (fd < 0) return failErrno(f, errno);
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0) {
    const int err = errno;
    ::close(fd);
    return failErrno(f, err);
  }
  // Text that an older writer closed with Ctrl-Z: new text follows the old text
  // directly, so the mark and what follows it go.
  const off_t from = std::max<off_t>(0, size - kCtrlZWindow);
  char tail[kCtrlZWindow];
  const ssize_t got = ::pread(fd, tail, static_cast<std::size_t>(size - from), from);
  if (got > 0) {
    const void* mark = std::memchr(tail, kCtrlZ, static_cast<std::size_t>(got));
    if (mark != nullptr) {
      const off_t cut = from + (static_cast<const char*>(mark) - tail);
      if (::ftruncate(fd, cut) != 0) {
        const int err = errno;
        ::close(fd);
        return failErrno(f, err);
      }
    }
  }
  if (::lseek(fd, 0, SEEK_END) < 0) {
    const int err = errno;
    ::close(fd);
    return failErrno(f, err);
  }
  startMode(f, fd, FileMode::Writing);
}

void closeFile(LineFile& f) {
  if (failed(f)) return;
  if (f.mode == FileMode::Closed) return fail(f, kFileNotOpen);
  if (f.mode == FileMode::Writing) flushBuffer(f);
  const int fd = f.fd;
  f.fd = -1;
  f.mode = FileMode::Closed;
  f.pos = f.fill = 0;
  f.endOfData = false;
  if (::close(fd) != 0 && !failed(f)) failErrno(f, errno);
}

void readLine(LineFile& f, ShortText& s) {
  s.length = 0;
  if (failed(f)) return;
  if (f.mode != FileMode::Reading) return fail(f, kNotOpenForReading);
  for (;;) {
    if (!fillBuffer(f)) return;
    // Take the run of ordinary characters up to the next line end or Ctrl-Z.
    const char* start = f.buffer + f.pos;
    const char* end = f.buffer + f.fill;
    const char* p = findLineStop(start, end);
    s.append(std::string_view(start, static_cast<std::size_t>(p - start)));
    f.pos += static_cast<int>(p - start);
    if (p == end) continue;  // past 255 characters the rest of the line is skipped
    const char c = *p;
    if (c == kCtrlZ) return;  // never consumed: the text ends here
    ++f.pos;
    if (c == '\r' && fillBuffer(f) && f.buffer[f.pos] == '\n') ++f.pos;
    return;
  }
}

bool atEnd(LineFile& f) {
  if (failed(f)) return true;
  if (f.mode != FileMode::Reading) {
    fail(f, kNotOpenForReading);
    return true;
  }
  if (!fillBuffer(f)) return true;
  return f.buffer[f.pos] == kCtrlZ;
}

void writeText(LineFile& f, std::string_view s, int width) {
  if (!writable(f)) return;
  if (width > static_cast<int>(s.size())) putPadding(f, width - static_cast<int>(s.size()));
  // Most pieces fit the buffer as they are.
  if (f.fill + s.size() < sizeof f.buffer) {
    if (!s.empty()) std::memcpy(f.buffer + f.fill, s.data(), s.size());
    f.fill += static_cast<int>(s.size());
    return;
  }
  put(f, s);
}

void writeChar(LineFile& f, char c, int width) {
  if (!writable(f)) return;
  putPadding(f, width - 1);
  put(f, std::string_view(&c, 1));
}

void writeInt(LineFile& f, std::int32_t value, int width) {
  if (!writable(f)) return;
  put(f, intToText(value, width).view());
}

void abandonFile(LineFile& f) {
  if (f.mode != FileMode::Closed) closeQuietly(f);
  f.error = 0;
}

void eraseFile(LineFile& f) {
  if (failed(f)) return;
  if (!f.bound) return fail(f, kFileNotBound);
  if (f.mode != FileMode::Closed) closeQuietly(f);
  if (f.name.tooLong) return fail(f, kPathNotFound);
  const PathName real = caseBlindPath(f.name);
  if (::unlink(real.c_str()) != 0) failErrno(f, errno);
}

void checkStillPresent(LineFile& f) {
  if (failed(f) || f.mode == FileMode::Closed) return;
  struct stat byName, byHandle;
  const PathName real = caseBlindPath(f.name);
  if (real.tooLong) return fail(f, kPathNotFound);
  if (::stat(real.c_str(), &byName) != 0) return failErrno(f, errno);
  if (::fstat(f.fd, &byHandle) != 0) return failErrno(f, errno);
  if (byName.st_dev != byHandle.st_dev || byName.st_ino != byHandle.st_ino) fail(f, kFileNotFound);
}

void closeKeptFile(LineFile& f) {
  if (f.mode == FileMode::Closed) return;
  checkStillPresent(f);
  checkIo(f);
  closeFile(f);
  checkIo(f);
}

}  // namespace qv
