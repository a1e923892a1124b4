// A file name or path as the program hands it to the file system: held in a
// fixed buffer and never cut. A path too long for the buffer is marked too
// long instead; the system could not take it either, so such a path names no
// file, and opening it fails as a path that is not found does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "base/short_text.h"

namespace qv {

// The longest path the system takes, with its closing NUL.
inline constexpr std::size_t kMaxPath = 4096;

struct PathName {
  std::size_t length = 0;
  bool tooLong = false;  // what was given did not fit: the path names nothing
  // Its bytes, always followed by a NUL. What lies after the NUL is never
  // read: a path is made and copied by its bytes alone, not by the whole
  // buffer, nearly all of which a path leaves empty.
  char chars[kMaxPath];

  PathName() { chars[0] = '\0'; }
  PathName(const PathName& o) { copyOf(o); }
  PathName& operator=(const PathName& o) {
    if (this != &o) copyOf(o);
    return *this;
  }
  PathName(std::string_view s) { assign(s); }                 // NOLINT(google-explicit-constructor)
  PathName(const char* s) : PathName(std::string_view(s)) {}  // NOLINT
  PathName(const ShortText& s) : PathName(s.view()) {}        // NOLINT
  PathName(const std::string& s) : PathName(std::string_view(s)) {}  // NOLINT

  void assign(std::string_view s) {
    length = 0;
    tooLong = false;
    chars[0] = '\0';
    append(s);
  }
  void append(std::string_view s) {
    if (tooLong) return;
    if (s.size() > kMaxPath - 1 - length) {
      tooLong = true;
      return;
    }
    if (!s.empty()) std::memcpy(chars + length, s.data(), s.size());
    length += s.size();
    chars[length] = '\0';
  }
  bool empty() const { return length == 0 && !tooLong; }
  void copyOf(const PathName& o) {
    length = o.length;
    tooLong = o.tooLong;
    std::memcpy(chars, o.chars, o.length + 1);
  }
  const char* c_str() const { return chars; }
  std::string_view view() const { return {chars, length}; }
};

}  // namespace qv
