// Text files read and written in lines. A line is read up to its line end
// (CR LF, CR or LF), at most 255 characters of it are kept, and Ctrl-Z ends
// the text; lines are written ending in CR LF. No operation returns an error:
// a failure sets ioResult(), every later operation does nothing, and the
// checkIo() that follows the operation stops the run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/path_name.h"
#include "base/short_text.h"
#include "base/stops.h"

namespace qv {

inline constexpr char kCtrlZ = 26;

enum class FileMode : std::uint8_t { Closed, Reading, Writing };

struct LineFile {
  PathName name;
  bool bound = false;
  FileMode mode = FileMode::Closed;
  int fd = -1;
  // Reading: bytes [pos, fill) are unread; writing: [0, fill) wait to be written.
  int pos = 0;
  int fill = 0;
  bool endOfData = false;
  char buffer[65536];

  LineFile() = default;
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;
  // A file still open is closed here, and what its buffer holds is written.
  ~LineFile();
};

// Binds `f` to `name`; `f` is closed first.
void bindName(LineFile& f, const PathName& name);
// Opens the existing file from its first byte (2 missing, 3 no such directory,
// 5 a directory or no access; 102 never bound).
void openRead(LineFile& f);
// Creates or empties the file and opens it for writing.
void openWrite(LineFile& f);
// Opens the existing file for writing after its last byte; a Ctrl-Z among its
// last 128 bytes first cuts the file off there. A missing file fails with 2.
void openAppend(LineFile& f);
// Writes out what the buffer holds and closes (103 when not open).
void closeFile(LineFile& f);
// Reads the next line; an empty text at the end or at a Ctrl-Z (104 when not
// open for reading).
void readLine(LineFile& f, ShortText& s);
// True when no character can be read or the next one is a Ctrl-Z.
bool atEnd(LineFile& f);
// Writes `s` right-aligned in `width`; never cuts (105 when not open for writing).
void writeText(LineFile& f, std::string_view s, int width = 0);
// writeText() of a piece that needs no blanks and fits the buffer, done here.
inline void writeTextFast(LineFile& f, std::string_view s) {
  if (ioResultNumber == 0 && f.mode == FileMode::Writing && f.fill + s.size() < sizeof f.buffer) {
    copyBytes(f.buffer + f.fill, s.data(), s.size());
    f.fill += static_cast<int>(s.size());
    return;
  }
  writeText(f, s);
}
inline void writeText(LineFile& f, const ShortText& s, int width = 0) {
  writeText(f, s.view(), width);
}
inline void writeText(LineFile& f, const char* s, int width = 0) {
  writeText(f, std::string_view(s), width);
}
void writeChar(LineFile& f, char c, int width = 0);
void writeInt(LineFile& f, std::int32_t value, int width = 0);
// Ends the line with CR LF.
inline void endLine(LineFile& f) {
  writeTextFast(f, "\r\n");
}
// Deletes the file bound to `f`.
void eraseFile(LineFile& f);

// A line put together piece by piece, to be written in one go. Pieces are
// right-aligned in their width and never cut; a line holds at most 4096
// characters, room for sixteen pieces of 255.
struct LineBuilder {
  std::size_t length = 0;
  char chars[4096];

  void add(std::string_view s, int width = 0) {
    if (width > static_cast<int>(s.size())) addBlanks(static_cast<std::size_t>(width) - s.size());
    const std::size_t n = std::min(s.size(), sizeof chars - length);
    copyBytes(chars + length, s.data(), n);
    length += n;
  }
  void add(const ShortText& s, int width = 0) { add(s.view(), width); }
  // A fixed piece: its size is known when the program is built.
  template <std::size_t N>
  void add(const char (&s)[N]) {
    if (length + (N - 1) <= sizeof chars) {
      std::memcpy(chars + length, s, N - 1);
      length += N - 1;
    }
  }
  void addInt(std::int32_t value, int width = 0) {
    if (value >= 0 && value < 100 && width <= 2 && length + 2 <= sizeof chars) {
      // The points of a summary row: one or two digits.
      if (value >= 10) {
        chars[length++] = static_cast<char>('0' + value / 10);
      } else if (width == 2) {
        chars[length++] = ' ';
      }
      chars[length++] = static_cast<char>('0' + value % 10);
      return;
    }
    add(intToText(value, width));
  }
  // joinText(a, b), right-aligned in `width`.
  void addJoined(const ShortText& a, const ShortText& b, int width) {
    const std::size_t n = std::min<std::size_t>(kMaxText, a.view().size() + b.view().size());
    if (width > static_cast<int>(n)) addBlanks(static_cast<std::size_t>(width) - n);
    add(a.view());
    add(b.view().substr(0, n - a.view().size()));
  }
  void addBlanks(std::size_t n) {
    n = std::min(n, sizeof chars - length);
    std::memset(chars + length, ' ', n);
    length += n;
  }
  std::string_view view() const { return {chars, length}; }
};

// Writes the built line and ends it.
inline void writeLine(LineFile& f, const LineBuilder& line) {
  writeTextFast(f, line.view());
  writeTextFast(f, "\r\n");
}

// For a file kept open across many writes: fails with 2 (file not found) when
// its bound name no longer names the open file, as the next open would.
void checkStillPresent(LineFile& f);

// Closes a file kept open across many writes, if it is open, once it is
// known to be still there; each step is checked.
void closeKeptFile(LineFile& f);

}  // namespace qv
