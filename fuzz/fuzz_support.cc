/*
 * Gives the fuzz targets one private working folder per process and whole-file binary reads and
 * writes by name, which land there once enterScratchFolder has run.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qvfuzz {

void enterScratchFolder() {
  static bool done = false;
  if (done) return;
  // Under TMPDIR, which the fuzz stage removes with everything in it.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quorvant-fuzz-XXXXXX";
  // mkdtemp writes the real name over the X's in `pattern`, so chdir must come after it.
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) std::abort();
  done = true;
}

void writeBytes(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace qvfuzz
