// What the fuzz targets share: a private folder to work in, and a check that
// stops the fuzzer with a message when a property fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qvfuzz {

// Makes a fresh folder under /tmp the current one, once per process.
void enterScratchFolder();
// Writes `bytes` to `name` in the current folder.
void writeBytes(const char* name, const std::string& bytes);
std::string readBytes(const char* name);

#define QV_FUZZ_CHECK(cond)                                                             \
  do {                                                                                  \
    if (!(cond)) {                                                                      \
      std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (0)

}  // namespace qvfuzz
