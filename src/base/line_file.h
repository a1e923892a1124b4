// Text files read and written in lines. A line is read up to its line end
// (CR LF, CR or LF), at most 255 characters of it are kept, and Ctrl-Z ends
// the text; lines are written ending in CR LF. An operation that fails stops
// the run itself with the run-time error stop of its error number, naming the
// place of the call; a pending interrupt is acted on there too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>

#include "base/file_system.h"
#include "base/interrupt.h"
#include "base/line_stops.h"
#include "base/path_name.h"
#include "base/room.h"
#include "base/short_text.h"
#include "base/stops.h"
#include "base/system.h"

namespace qv {

enum class FileMode : std::uint8_t { Closed, Reading, Writing };

// The state of a line file; only the line file functions touch it.
struct LineFileState {
  const FileSystem* fs;  // where the file is
  PathName name;
  bool bound = false;
  FileMode mode = FileMode::Closed;
  sys::Handle handle = sys::kNoHandle;
  // Reading: bytes [pos, fill) are unread; writing: [0, fill) wait to be written.
  int pos = 0;
  int fill = 0;
  bool endOfData = false;
  // The error number of an operation that failed, until its stop.
  std::uint16_t error = 0;
  // When it exists: the one file the bound name may open or erase.
  FileIdentity mustBe;
  bool plainOnly = false;  // only a plain file may be opened for reading
  char buffer[65536];
};

// Puts the pieces of a line one after another into a LineRoom, right-aligned
// in their widths and never cut. Short pieces go in whole moves whose tails
// the next piece overwrites or the line leaves out; the room has the slack.
struct LinePen {
  char* at;

  [[gnu::always_inline]] void blanks(int n) {
    if (n <= 0) return;
    if (n <= 8) {
      std::memcpy(at, "        ", 8);
      at += n;
      return;
    }
    for (; n > 0; --n)
      *at++ = ' ';
  }
  void put(std::string_view s, int width = 0) {
    blanks(width - static_cast<int>(s.size()));
    copyBytes(at, s.data(), s.size());
    at += s.size();
  }
  void put(const ShortText& s, int width = 0) { put(s.view(), width); }
  // put() of a text whose room a whole move may read: one of up to 16
  // characters goes as one 16-byte move.
  [[gnu::always_inline]] void putWhole(const ShortText& s, int width = 0) {
    blanks(width - s.size());
    if (s.length <= kMoveSlack) {
      std::memcpy(at, s.chars, kMoveSlack);
      at += s.length;
      return;
    }
    put(s.view());
  }
  [[gnu::always_inline]] void putWhole(const MoveText& s, int width = 0) {
    blanks(width - s.length);
    std::memcpy(at, s.chars, kMoveSlack);
    at += s.length;
  }
  // A fixed piece: its size is known when the program is built.
  template <std::size_t N>
  void put(const char (&s)[N]) {
    std::memcpy(at, s, N - 1);
    at += N - 1;
  }
  // joinText(a, b), right-aligned in `width`.
  void putJoined(const ShortText& a, const ShortText& b, int width) {
    const std::size_t n = std::min<std::size_t>(kMaxText, a.view().size() + b.view().size());
    blanks(width - static_cast<int>(n));
    put(a.view());
    put(b.view().substr(0, n - a.view().size()));
  }
  // putJoined() by whole moves, as putWhole().
  [[gnu::always_inline]] void putJoinedWhole(const ShortText& a, const ShortText& b, int width) {
    if (a.length > kMoveSlack || b.length > kMoveSlack) return putJoined(a, b, width);
    blanks(width - (a.size() + b.size()));
    std::memcpy(at, a.chars, kMoveSlack);
    at += a.length;
    std::memcpy(at, b.chars, kMoveSlack);
    at += b.length;
  }
};

class LineFile;
namespace lines {
bool failedOrInterrupted(const LineFile& f);
}  // namespace lines

// A line file on the file system it is given (the run's, or a test's).
class LineFile {
 public:
  explicit LineFile(const FileSystem& files) { state_.fs = &files; }
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;
  // A file still open is closed here, and what its buffer holds is written.
  ~LineFile();

 private:
  // Only the line file operations reach the state: the few put in place in
  // this header, and those of line_file.cc, through LineFileOps, which only
  // that file defines.
  friend struct LineFileOps;
  friend const FileSystem& fileSystemOf(const LineFile& f);
  friend bool isOpen(const LineFile& f);
  friend bool lines::failedOrInterrupted(const LineFile& f);
  friend void writeTextFast(LineFile& f, std::string_view s, Where at);
  friend void writeLine(LineFile& f, char* room, LinePen pen, Where at);
  template <std::size_t N>
  friend char* roomForLine(LineFile& f, Room<N>& own);
  LineFileState state_;
};

// The file system that `f` works on.
inline const FileSystem& fileSystemOf(const LineFile& f) {
  return *f.state_.fs;
}

// Binds `f` to `name`; `f` is closed first.
void bindName(LineFile& f, const PathName& name);
// Until the next bindName(): the bound name may open or erase only the file
// `made` (a work file the run made); any other file it leads to fails with 5.
void expectFile(LineFile& f, const FileIdentity& made);
// Until the next bindName(): the bound name is opened for reading only when it
// is a plain file; anything else that took its name (a FIFO, which is never
// waited on, a device, a socket) fails with 5.
void expectPlainFile(LineFile& f);
// Opens the existing file from its first byte (2 missing, 3 no such directory,
// 5 a directory or no access; 102 never bound).
void openRead(LineFile& f, Where at = Where::current());
// Right after openRead(): passes over the three bytes EF BB BF of a UTF-8
// byte-order mark at the very start of the file (a Windows editor's), which
// are then no part of its first line.
void skipByteOrderMark(LineFile& f, Where at = Where::current());
// The next line as readLine() would give it (at most 255 characters), left
// unread.
ShortText peekLine(LineFile& f, Where at = Where::current());
// The unread bytes of the file opened for reading, read until its buffer is
// full or the file ends, left unread; up to a Ctrl-Z, which ends the text.
std::string_view peekBytes(LineFile& f, Where at = Where::current());
// The next bytes of the file opened for reading, as many as its buffer holds,
// up to a Ctrl-Z, which ends the text and is never read; false at the end.
bool readBytes(LineFile& f, std::string_view& bytes, Where at = Where::current());
// Appends to `to` the next bytes of `f`, up to `most` of them, as readBytes()
// would give them (nothing after a Ctrl-Z), reading past the buffer straight
// into `to`; false when none is left.
bool appendBytes(LineFile& f, std::string& to, std::size_t most, Where at = Where::current());
// Creates or empties the file and opens it for writing.
void openWrite(LineFile& f, Where at = Where::current());
// Creates the file by exactly its bound name and opens it for writing; fails
// with 5 when any entry of that name exists, a link included. `made` is set
// to the new file's identity before any stop, so that a stop that comes once
// the file is made (an interrupt) still knows the file to erase.
void createNew(LineFile& f, FileIdentity& made, Where at = Where::current());
// Opens the existing file for writing after its last byte; a Ctrl-Z among its
// last 128 bytes first cuts the file off there. A missing file fails with 2.
void openAppend(LineFile& f, Where at = Where::current());
// Writes out what the buffer holds and closes (103 when not open).
void closeFile(LineFile& f, Where at = Where::current());
// The work of the line file functions, and the stop of one that failed.
namespace lines {
void readLine(LineFile& f, ShortText& s);
bool atEnd(LineFile& f);
[[noreturn]] void stopAfter(LineFile& f, Where at);
inline bool failedOrInterrupted(const LineFile& f) {
  return f.state_.error != 0 || interruptPending();
}
// Ends an operation: a failure, or a pending interrupt, stops the run at `at`.
inline void settle(LineFile& f, const Where& at) {
  if (failedOrInterrupted(f)) [[unlikely]]
    stopAfter(f, at);
}
}  // namespace lines

// Reads the next line; an empty text at the end or at a Ctrl-Z (104 when not
// open for reading).
inline void readLine(LineFile& f, ShortText& s, Where at = Where::current()) {
  lines::readLine(f, s);
  lines::settle(f, at);
}
// True when no character can be read or the next one is a Ctrl-Z.
inline bool atEnd(LineFile& f, Where at = Where::current()) {
  const bool end = lines::atEnd(f);
  lines::settle(f, at);
  return end;
}
// Writes `s` right-aligned in `width`; never cuts (105 when not open for writing).
void writeText(LineFile& f, std::string_view s, int width = 0, Where at = Where::current());
// Writes `texts` one after another, as writeText() each; texts of more bytes
// than the buffer holds go to the file as they lie in memory, after what the
// buffer holds, in as few calls of the file system as it takes (where it
// writes several texts in one).
void writeTexts(LineFile& f, std::span<const std::string_view> texts, Where at = Where::current());
// writeText() of a piece that needs no blanks and fits the buffer, done here.
inline void writeTextFast(LineFile& f, std::string_view s, Where at = Where::current()) {
  LineFileState& state = f.state_;
  if (state.mode == FileMode::Writing && state.fill + s.size() < sizeof state.buffer) {
    copyBytes(state.buffer + state.fill, s.data(), s.size());
    state.fill += static_cast<int>(s.size());
    return;
  }
  writeText(f, s, 0, at);
}
inline void writeText(LineFile& f, const ShortText& s, int width = 0, Where at = Where::current()) {
  writeText(f, s.view(), width, at);
}
inline void writeText(LineFile& f, const char* s, int width = 0, Where at = Where::current()) {
  writeText(f, std::string_view(s), width, at);
}
// Ends the line with CR LF.
inline void endLine(LineFile& f, Where at = Where::current()) {
  writeTextFast(f, "\r\n", at);
}
// Closes `f` when it is open, writing out what its buffer holds whatever
// failed before; reports nothing. For files left open by a run that stops.
void abandonFile(LineFile& f);
// Hands the file `from` is bound to, open or not, with what its buffer holds,
// over to `to` (closed first); `from` is left closed and unbound.
void handOver(LineFile& from, LineFile& to);
// Deletes the file bound to `f`.
void eraseFile(LineFile& f, Where at = Where::current());

// True while `f` is open.
inline bool isOpen(const LineFile& f) {
  return f.state_.mode != FileMode::Closed;
}
// The file on disk that the open `f` reads or writes.
FileIdentity identityOfOpen(const LineFile& f);

// Reads the open `f` line by line to its end and hands each line to
// `onLine`, then closes it. The end test follows the line, so a file without
// lines still gives one empty line.
template <typename OnLine>
void forEachLine(LineFile& f, OnLine&& onLine, Where at = Where::current()) {
  ShortText line;
  do {
    readLine(f, line, at);
    onLine(line);
  } while (!atEnd(f, at));
  closeFile(f, at);
}

// The lines of `text`, bytes of a file up to a Ctrl-Z (none among them), as
// readLine() gives them one after another: each ends at CR LF, CR or LF and
// keeps at most 255 characters; the last one needs no line end.
template <typename OnLine>
void forEachLineOf(std::string_view text, OnLine&& onLine) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* stop = lines::findLineStop(p, end);
    onLine(std::string_view(
        p, static_cast<std::size_t>(std::min<std::ptrdiff_t>(stop - p, kMaxText))));
    p = lines::pastLineEnd(stop, end);
  }
}

// Reads the open `f` to its end or a Ctrl-Z and hands its text to
// `onPiece` in pieces of whole lines as forEachLineOf() cuts them, each of at
// least `atLeast` bytes but the last, whose last line may have no line end;
// then closes `f`. Of a line longer than 255 characters only so much is kept
// as the line needs. A file without text gives one line end, the one empty
// line readLine() gives of it.
void forEachPieceOfLines(LineFile& f, std::size_t atLeast,
                         const std::function<void(std::string_view)>& onPiece,
                         Where at = Where::current());

// forEachPieceOfLines() with each piece in a string of its own, which
// `onPiece` may keep, leaving another in its place (a pass that keeps its
// pieces a while copies none of them).
void forEachOwnPieceOfLines(LineFile& f, std::size_t atLeast,
                            const std::function<void(std::string&)>& onPiece,
                            Where at = Where::current());

// Room for one line of up to N characters, its line end and the slack of the
// pen's whole moves.
template <std::size_t N>
using LineRoom = Room<N + 2>;

// Where a line is put together, in place where it can be: the free part of the buffer of `f` when
// it is open for writing and has as much room free as `own` (a LineRoom) has (the line is then
// already in place), else `own`.
template <std::size_t N>
char* roomForLine(LineFile& f, Room<N>& own) {
  constexpr std::size_t kNeeds = sizeof own.chars;
  LineFileState& state = f.state_;
  return state.mode == FileMode::Writing && state.fill + kNeeds < sizeof state.buffer
             ? state.buffer + state.fill
             : own.chars;
}

// Ends the line that `room` holds up to `pen` and writes it; a line put
// together in the buffer of `f` itself is already in place.
inline void writeLine(LineFile& f, char* room, LinePen pen, Where at = Where::current()) {
  pen.put("\r\n");
  const auto length = static_cast<std::size_t>(pen.at - room);
  LineFileState& state = f.state_;
  if (room == state.buffer + state.fill) {
    state.fill += static_cast<int>(length);
    return;
  }
  writeTextFast(f, std::string_view(room, length), at);
}

// Closes a file kept open across many writes, if it is open, once it is
// known to be still there: fails with 2 (file not found) when its bound name
// names nothing, as the next open would, and when it names another file,
// with 2, or with 5 for a file that must be one the run made (expectFile).
void closeKeptFile(LineFile& f, Where at = Where::current());

}  // namespace qv
