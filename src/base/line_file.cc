#include "base/line_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "base/file_names.h"
#include "base/interrupt.h"
#include "base/line_stops.h"
#include "base/stops.h"
#include "base/system.h"

namespace qv {

struct LineFileOps {
  static LineFileState& of(LineFile& f) { return f.state_; }
  static const LineFileState& of(const LineFile& f) { return f.state_; }
};

namespace {

LineFileState& st(LineFile& f) {
  return LineFileOps::of(f);
}
const LineFileState& st(const LineFile& f) {
  return LineFileOps::of(f);
}

constexpr int kCtrlZWindow = 128;

bool failed(const LineFile& f) {
  return st(f).error != 0;
}

void fail(LineFile& f, std::uint16_t code) {
  if (st(f).error == 0) st(f).error = code;
}

// Writes `bytes` to the open file, all of them; a short write is a disk
// write error.
void writeAll(LineFile& f, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::uint16_t error = 0;
    const long n =
        st(f).fs->writeFile(st(f).handle, bytes.data() + done, bytes.size() - done, error);
    if (n <= 0) {
      fail(f, n < 0 ? error : std::uint16_t{kDiskWriteError});
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

// Writes `texts` one after another, each call of the file system taking as
// many as it will: what a call leaves is written by the next.
void writeAllGathered(LineFile& f, std::span<const std::string_view> texts) {
  // What is still to be written, the first text perhaps in part; empty
  // texts are passed over.
  std::string_view batch[64];
  std::size_t count = 0, next = 0;
  while (!failed(f)) {
    for (; count < std::size(batch) && next < texts.size(); ++next)
      if (!texts[next].empty()) batch[count++] = texts[next];
    if (count == 0) return;
    std::uint16_t error = 0;
    const long n = st(f).fs->writeGathered(st(f).handle, batch, count, error);
    if (n <= 0) return fail(f, n < 0 ? error : std::uint16_t{kDiskWriteError});
    // The texts written whole go, and the part written of the next.
    auto left = static_cast<std::size_t>(n);
    std::size_t done = 0;
    for (; done < count && left >= batch[done].size(); ++done)
      left -= batch[done].size();
    if (done < count) batch[done].remove_prefix(left);
    std::move(batch + done, batch + count, batch);
    count -= done;
  }
}

// Writes out the buffer.
void flushBuffer(LineFile& f) {
  const std::string_view waiting(st(f).buffer, static_cast<std::size_t>(st(f).fill));
  st(f).fill = 0;
  writeAll(f, waiting);
}

// Reads more of the file into the free part of the buffer, after what it
// holds; false when nothing more came.
bool readMore(LineFile& f) {
  LineFileState& s = st(f);
  if (s.endOfData || failed(f) || s.fill == static_cast<int>(sizeof s.buffer)) return false;
  std::uint16_t error = 0;
  const long n = s.fs->readFile(s.handle, s.buffer + s.fill,
                                sizeof s.buffer - static_cast<std::size_t>(s.fill), error);
  if (n <= 0) {
    if (n < 0) fail(f, error);
    s.endOfData = true;
    return false;
  }
  s.fill += static_cast<int>(n);
  return true;
}

// Makes sure an unread byte is in the buffer; false at the end of the data.
bool fillBuffer(LineFile& f) {
  if (st(f).pos < st(f).fill) return true;
  if (st(f).endOfData) return false;
  // A line without end (a device that never runs dry) is skipped a buffer at
  // a time; an interrupt is acted on between two of them.
  actOnInterrupt();
  st(f).pos = st(f).fill = 0;
  return readMore(f);
}

void closeQuietly(LineFile& f) {
  if (st(f).mode == FileMode::Writing) {
    const std::uint16_t saved = st(f).error;
    st(f).error = 0;
    flushBuffer(f);
    st(f).error = saved;
  }
  std::uint16_t ignored = 0;
  if (st(f).handle != sys::kNoHandle) st(f).fs->closeFile(st(f).handle, ignored);
  st(f).handle = sys::kNoHandle;
  st(f).mode = FileMode::Closed;
  st(f).pos = st(f).fill = 0;
  st(f).endOfData = false;
}

void closeFileOf(LineFile& f);

bool prepareOpen(LineFile& f) {
  if (failed(f)) return false;
  if (!st(f).bound) {
    fail(f, kFileNotBound);
    return false;
  }
  if (st(f).mode != FileMode::Closed) closeFileOf(f);
  if (st(f).name.tooLong) fail(f, kPathNotFound);
  return !failed(f);
}

void startMode(LineFile& f, sys::Handle handle, FileMode mode) {
  st(f).handle = handle;
  st(f).mode = mode;
  st(f).pos = st(f).fill = 0;
  st(f).endOfData = false;
}

// Opens the file `f` is bound to, matched case-blind, or the exact name. A
// file that must be one the run made and is not fails with 5, whatever took
// its name (another file, a link, a folder, a FIFO, which is never waited
// on, or a socket), before it is opened and again once it is.
sys::Handle openBound(LineFile& f, sys::OpenAs how) {
  std::uint16_t error = 0;
  const PathName real =
      how == sys::OpenAs::CreateNew ? st(f).name : caseBlindPath(*st(f).fs, st(f).name, error);
  if (error != 0) {
    fail(f, error);
    return sys::kNoHandle;
  }
  if (st(f).mustBe.exists && how != sys::OpenAs::CreateNew) {
    const sys::EntryKind kind = st(f).fs->entryKind(real);
    if (kind == sys::EntryKind::Link ||
        (kind != sys::EntryKind::None && !sameFile(st(f).fs->identityOfPath(real), st(f).mustBe))) {
      fail(f, kAccessDenied);
      return sys::kNoHandle;
    }
    if (how == sys::OpenAs::Read) how = sys::OpenAs::ReadOwn;
  }
  if (st(f).plainOnly && how == sys::OpenAs::Read) how = sys::OpenAs::ReadOwn;
  const sys::Handle h = st(f).fs->openFile(real, how, error);
  if (h == sys::kNoHandle) {
    fail(f, error);
    return h;
  }
  if (st(f).plainOnly && !st(f).fs->identityOfHandle(h).regular) {
    std::uint16_t ignored = 0;
    st(f).fs->closeFile(h, ignored);
    fail(f, kAccessDenied);
    return sys::kNoHandle;
  }
  if (st(f).mustBe.exists && !sameFile(st(f).fs->identityOfHandle(h), st(f).mustBe)) {
    std::uint16_t ignored = 0;
    st(f).fs->closeFile(h, ignored);
    fail(f, kAccessDenied);
    return sys::kNoHandle;
  }
  return h;
}

void closeAfterFailure(LineFile& f, sys::Handle h, std::uint16_t error) {
  std::uint16_t ignored = 0;
  st(f).fs->closeFile(h, ignored);
  fail(f, error);
}

void put(LineFile& f, std::string_view bytes) {
  while (!bytes.empty() && !failed(f)) {
    // A piece as large as the buffer, with nothing waiting before it, goes to
    // the file as it is rather than through the buffer.
    if (st(f).fill == 0 && bytes.size() >= sizeof st(f).buffer) return writeAll(f, bytes);
    const std::size_t room = sizeof st(f).buffer - static_cast<std::size_t>(st(f).fill);
    const std::size_t n = std::min(room, bytes.size());
    std::memcpy(st(f).buffer + st(f).fill, bytes.data(), n);
    st(f).fill += static_cast<int>(n);
    bytes.remove_prefix(n);
    if (st(f).fill == static_cast<int>(sizeof st(f).buffer)) flushBuffer(f);
  }
}

bool writable(LineFile& f) {
  if (failed(f)) return false;
  if (st(f).mode != FileMode::Writing) {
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

namespace lines {

void stopAfter(LineFile& f, Where at) {
  const std::uint16_t error = st(f).error;
  st(f).error = 0;
  if (error == kInterrupted || error == 0 || interruptPending()) {
    actOnInterrupt();
    // Another thread took the signal between the look and the act: this one
    // stops as that one does, never with an error of no number.
    const int signal = firstStopSignal;
    if (signal != 0)
      stopRun(signal == kInterruptSignal ? kExitInterrupted : kExitSignalBase + signal);
  }
  stopWithError(error, at);
}

}  // namespace lines

LineFile::~LineFile() {
  if (state_.mode != FileMode::Closed) closeQuietly(*this);
}

void bindName(LineFile& f, const PathName& name) {
  if (st(f).mode != FileMode::Closed) closeQuietly(f);
  st(f).name = name;
  st(f).bound = true;
  st(f).error = 0;
  st(f).mustBe = {};
  st(f).plainOnly = false;
}

void expectFile(LineFile& f, const FileIdentity& made) {
  st(f).mustBe = made;
}

void expectPlainFile(LineFile& f) {
  st(f).plainOnly = true;
}

namespace {

void openReadOf(LineFile& f) {
  if (!prepareOpen(f)) return;
  const sys::Handle h = openBound(f, sys::OpenAs::Read);
  if (h == sys::kNoHandle) return;
  if (st(f).fs->isFolderHandle(h)) return closeAfterFailure(f, h, kAccessDenied);
  startMode(f, h, FileMode::Reading);
}

void openWriteOf(LineFile& f) {
  if (!prepareOpen(f)) return;
  const sys::Handle h = openBound(f, sys::OpenAs::Replace);
  if (h == sys::kNoHandle) return;
  startMode(f, h, FileMode::Writing);
}

FileIdentity createNewOf(LineFile& f) {
  if (!prepareOpen(f)) return {};
  // Exactly this name, and never through an entry that is there already.
  const sys::Handle h = openBound(f, sys::OpenAs::CreateNew);
  if (h == sys::kNoHandle) return {};
  startMode(f, h, FileMode::Writing);
  return st(f).fs->identityOfHandle(h);
}

void openAppendOf(LineFile& f) {
  if (!prepareOpen(f)) return;
  const sys::Handle h = openBound(f, sys::OpenAs::Update);
  if (h == sys::kNoHandle) return;
  std::uint16_t error = 0;
  const std::int64_t size = st(f).fs->fileSize(h, error);
  if (size < 0) return closeAfterFailure(f, h, error);
  // Text that an older writer closed with Ctrl-Z: new text follows the old text
  // directly, so the mark and what follows it go.
  const std::int64_t from = std::max<std::int64_t>(0, size - kCtrlZWindow);
  char tail[kCtrlZWindow];
  const long got = st(f).fs->readAt(h, from, tail, static_cast<std::size_t>(size - from), error);
  if (got > 0) {
    const void* mark = std::memchr(tail, kCtrlZ, static_cast<std::size_t>(got));
    if (mark != nullptr) {
      const std::int64_t cut = from + (static_cast<const char*>(mark) - tail);
      if (!st(f).fs->truncateAt(h, cut, error)) return closeAfterFailure(f, h, error);
    }
  }
  if (!st(f).fs->seekToEnd(h, error)) return closeAfterFailure(f, h, error);
  startMode(f, h, FileMode::Writing);
}

void closeFileOf(LineFile& f) {
  if (failed(f)) return;
  if (st(f).mode == FileMode::Closed) return fail(f, kFileNotOpen);
  if (st(f).mode == FileMode::Writing) flushBuffer(f);
  const sys::Handle h = st(f).handle;
  st(f).handle = sys::kNoHandle;
  st(f).mode = FileMode::Closed;
  st(f).pos = st(f).fill = 0;
  st(f).endOfData = false;
  std::uint16_t error = 0;
  if (!st(f).fs->closeFile(h, error) && !failed(f)) fail(f, error);
}

}  // namespace

void lines::readLine(LineFile& f, ShortText& s) {
  s.length = 0;
  if (failed(f)) return;
  if (st(f).mode != FileMode::Reading) return fail(f, kNotOpenForReading);
  for (;;) {
    if (!fillBuffer(f)) return;
    // Take the run of ordinary characters up to the next line end or Ctrl-Z.
    const char* start = st(f).buffer + st(f).pos;
    const char* end = st(f).buffer + st(f).fill;
    const char* p = findLineStop(start, end);
    s.append(std::string_view(start, static_cast<std::size_t>(p - start)));
    st(f).pos += static_cast<int>(p - start);
    if (p == end) continue;  // past 255 characters the rest of the line is skipped
    const char c = *p;
    if (c == kCtrlZ) return;  // never consumed: the text ends here
    ++st(f).pos;
    if (c == '\r' && fillBuffer(f) && st(f).buffer[st(f).pos] == '\n') ++st(f).pos;
    return;
  }
}

bool lines::atEnd(LineFile& f) {
  if (failed(f)) return true;
  if (st(f).mode != FileMode::Reading) {
    fail(f, kNotOpenForReading);
    return true;
  }
  if (!fillBuffer(f)) return true;
  return st(f).buffer[st(f).pos] == kCtrlZ;
}

namespace {

void writeTextOf(LineFile& f, std::string_view s, int width) {
  if (!writable(f)) return;
  if (width > static_cast<int>(s.size())) putPadding(f, width - static_cast<int>(s.size()));
  // Most pieces fit the buffer as they are.
  if (st(f).fill + s.size() < sizeof st(f).buffer) {
    if (!s.empty()) std::memcpy(st(f).buffer + st(f).fill, s.data(), s.size());
    st(f).fill += static_cast<int>(s.size());
    return;
  }
  put(f, s);
}

void eraseFileOf(LineFile& f) {
  if (failed(f)) return;
  if (!st(f).bound) return fail(f, kFileNotBound);
  if (st(f).mode != FileMode::Closed) closeQuietly(f);
  if (st(f).name.tooLong) return fail(f, kPathNotFound);
  std::uint16_t error = 0;
  const PathName real = caseBlindPath(*st(f).fs, st(f).name, error);
  if (error != 0) return fail(f, error);
  if (st(f).mustBe.exists) {
    // Only the file the run made, and never through a link.
    if (st(f).fs->entryKind(real) == sys::EntryKind::Link ||
        !sameFile(st(f).fs->identityOfPath(real), st(f).mustBe))
      return fail(f, kAccessDenied);
  }
  if (!st(f).fs->eraseEntry(real, error)) fail(f, error);
}

void checkStillPresent(LineFile& f) {
  if (failed(f) || st(f).mode == FileMode::Closed) return;
  std::uint16_t error = 0;
  const PathName real = caseBlindPath(*st(f).fs, st(f).name, error);
  if (error != 0) return fail(f, error);
  if (real.tooLong) return fail(f, kPathNotFound);
  const FileIdentity byName = st(f).fs->identityOfPath(real);
  if (!byName.exists) return fail(f, st(f).fs->missingNameError(real));
  // Another file in its place: a work file's is somebody else's (5).
  if (!sameFile(byName, st(f).fs->identityOfHandle(st(f).handle)))
    fail(f, st(f).mustBe.exists ? kAccessDenied : kFileNotFound);
}

}  // namespace

void handOver(LineFile& from, LineFile& to) {
  abandonFile(to);
  st(to) = st(from);  // the handle with the file system it belongs to
  st(from).handle = sys::kNoHandle;
  st(from).mode = FileMode::Closed;
  st(from).bound = false;
  st(from).pos = st(from).fill = 0;
  st(from).endOfData = false;
  st(from).mustBe = FileIdentity{};
}

void abandonFile(LineFile& f) {
  if (st(f).mode != FileMode::Closed) closeQuietly(f);
  st(f).error = 0;
}

void openRead(LineFile& f, Where at) {
  openReadOf(f);
  lines::settle(f, at);
}

void openWrite(LineFile& f, Where at) {
  openWriteOf(f);
  lines::settle(f, at);
}

void createNew(LineFile& f, FileIdentity& made, Where at) {
  made = createNewOf(f);
  lines::settle(f, at);
}

void openAppend(LineFile& f, Where at) {
  openAppendOf(f);
  lines::settle(f, at);
}

void closeFile(LineFile& f, Where at) {
  closeFileOf(f);
  lines::settle(f, at);
}

void skipByteOrderMark(LineFile& f, Where at) {
  LineFileState& s = st(f);
  if (s.mode != FileMode::Reading || s.pos != 0) return;
  // The first three bytes, however the reads hand them over.
  while (s.fill < 3 && readMore(f)) {
  }
  lines::settle(f, at);
  if (s.fill >= 3 && std::memcmp(s.buffer, "\xEF\xBB\xBF", 3) == 0) s.pos = 3;
}

ShortText peekLine(LineFile& f, Where at) {
  LineFileState& s = st(f);
  ShortText line;
  if (s.mode != FileMode::Reading) {
    fail(f, kNotOpenForReading);
    lines::settle(f, at);
  }
  // Move what is unread to the buffer's start, so that a line fits after it.
  if (s.pos > 0 && s.pos == s.fill) s.pos = s.fill = 0;
  for (;;) {
    const char* start = s.buffer + s.pos;
    const char* end = s.buffer + s.fill;
    const char* stop = lines::findLineStop(start, end);
    if (stop != end || end - start > kMaxText || !readMore(f)) {
      lines::settle(f, at);
      line.assign(std::string_view(start, static_cast<std::size_t>(stop - start)));
      return line;
    }
  }
}

std::string_view peekBytes(LineFile& f, Where at) {
  LineFileState& s = st(f);
  if (s.mode != FileMode::Reading) fail(f, kNotOpenForReading);
  if (s.pos > 0) {
    std::memmove(s.buffer, s.buffer + s.pos, static_cast<std::size_t>(s.fill - s.pos));
    s.fill -= s.pos;
    s.pos = 0;
  }
  // A slow device hands its bytes over in many reads; an interrupt is acted
  // on between two of them.
  while (!failed(f) && !interruptPending() && readMore(f)) {
  }
  lines::settle(f, at);
  const std::string_view bytes(s.buffer, static_cast<std::size_t>(s.fill));
  return bytes.substr(0, bytes.find(kCtrlZ));
}

bool readBytes(LineFile& f, std::string_view& bytes, Where at) {
  LineFileState& s = st(f);
  if (s.mode != FileMode::Reading) fail(f, kNotOpenForReading);
  const bool more = !failed(f) && fillBuffer(f);
  lines::settle(f, at);
  if (!more) return false;
  const char* start = s.buffer + s.pos;
  const char* end = s.buffer + s.fill;
  const void* mark = std::memchr(start, kCtrlZ, static_cast<std::size_t>(end - start));
  if (mark != nullptr) end = static_cast<const char*>(mark);
  bytes = std::string_view(start, static_cast<std::size_t>(end - start));
  s.pos = static_cast<int>(end - s.buffer);
  if (mark != nullptr) {
    // At a Ctrl-Z the text ends: nothing after it is read.
    s.endOfData = true;
    s.fill = s.pos;
  }
  return !bytes.empty();
}

bool appendBytes(LineFile& f, std::string& to, std::size_t most, Where at) {
  LineFileState& s = st(f);
  if (s.mode != FileMode::Reading) fail(f, kNotOpenForReading);
  const std::size_t before = to.size();
  // What the buffer holds first, then reads into `to` itself.
  if (!failed(f) && s.pos < s.fill) {
    const auto n = std::min<std::size_t>(most, static_cast<std::size_t>(s.fill - s.pos));
    to.append(s.buffer + s.pos, n);
    s.pos += static_cast<int>(n);
  }
  while (!failed(f) && !s.endOfData && to.size() - before < most) {
    actOnInterrupt();
    const std::size_t had = to.size();
    to.resize(before + most);
    std::uint16_t error = 0;
    const long n = s.fs->readFile(s.handle, to.data() + had, before + most - had, error);
    to.resize(had + static_cast<std::size_t>(std::max(n, 0L)));
    if (n <= 0) {
      if (n < 0) fail(f, error);
      s.endOfData = true;
    }
  }
  lines::settle(f, at);
  // At a Ctrl-Z the text ends: nothing after it is read.
  const std::size_t mark = to.find(kCtrlZ, before);
  if (mark != std::string::npos) {
    to.resize(mark);
    s.endOfData = true;
    s.pos = s.fill;
  }
  return to.size() > before;
}

void writeTexts(LineFile& f, std::span<const std::string_view> texts, Where at) {
  std::size_t bytes = 0;
  for (const std::string_view t : texts)
    bytes += t.size();
  if (!st(f).fs->writeGathered || bytes < sizeof st(f).buffer) {
    for (const std::string_view t : texts)
      writeTextOf(f, t, 0);
  } else if (writable(f)) {
    if (st(f).fill > 0) flushBuffer(f);
    writeAllGathered(f, texts);
  }
  lines::settle(f, at);
}

void writeText(LineFile& f, std::string_view s, int width, Where at) {
  writeTextOf(f, s, width);
  lines::settle(f, at);
}

void eraseFile(LineFile& f, Where at) {
  eraseFileOf(f);
  lines::settle(f, at);
}

FileIdentity identityOfOpen(const LineFile& f) {
  return isOpen(f) ? st(f).fs->identityOfHandle(st(f).handle) : FileIdentity{};
}

void closeKeptFile(LineFile& f, Where at) {
  if (!isOpen(f)) return;
  checkStillPresent(f);
  lines::settle(f, at);
  closeFileOf(f);
  lines::settle(f, at);
}

}  // namespace qv
