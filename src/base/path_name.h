// A file name or path as the program hands it to the file system: held in a
// fixed buffer and never cut below the system's own path limit.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "base/short_text.h"

namespace qv {

inline constexpr std::size_t kMaxPath = 4096;

struct PathName {
  std::size_t length = 0;
  char chars[kMaxPath] = {};  // always followed by a NUL

  PathName() = default;
  PathName(std::string_view s) { assign(s); }                 // NOLINT(google-explicit-constructor)
  PathName(const char* s) : PathName(std::string_view(s)) {}  // NOLINT
  PathName(const ShortText& s) : PathName(s.view()) {}        // NOLINT

  void assign(std::string_view s) {
    length = std::min(s.size(), kMaxPath - 1);
    if (length > 0) std::memcpy(chars, s.data(), length);
    chars[length] = '\0';
  }
  void append(std::string_view s) {
    const std::size_t n = std::min(s.size(), kMaxPath - 1 - length);
    if (n > 0) std::memcpy(chars + length, s.data(), n);
    length += n;
    chars[length] = '\0';
  }
  bool empty() const { return length == 0; }
  const char* c_str() const { return chars; }
  std::string_view view() const { return {chars, length}; }
};

}  // namespace qv
