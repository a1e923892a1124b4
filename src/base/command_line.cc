/*
 * Keeps the caller's argv pointer without copying, so setCommandLine must run first and the words
 * must outlive their use.
 */
#include "base/command_line.h"

namespace qv {

namespace {

int wordCount = 0;
const char* const* words = nullptr;

}  // namespace

void setCommandLine(int argc, const char* const* argv) {
  wordCount = argc > 1 ? argc - 1 : 0;
  words = argv;
}

int argCount() {
  return wordCount;
}

std::string_view argWord(int n) {
  if (n < 1 || n > wordCount || words == nullptr) return {};
  return words[n];
}

}  // namespace qv
