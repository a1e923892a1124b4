// The words of the command line, as the shell hands them over.
#pragma once

#include <string_view>

namespace qv {

struct CommandLine {
  int count = 0;  // words after the program's name
  const char* const* words = nullptr;
};

inline CommandLine commandLineOf(int argc, const char* const* argv) {
  return CommandLine{argc > 1 ? argc - 1 : 0, argv};
}

// The n-th word from 1, whole; an empty text beyond the count.
inline std::string_view argWord(const CommandLine& c, int n) {
  if (n < 1 || n > c.count || c.words == nullptr) return {};
  return c.words[n];
}

}  // namespace qv
