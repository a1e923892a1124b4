#include "fuzz_support.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace qvfuzz {

void enterScratchFolder() {
  static bool done = false;
  if (done) return;
  char pattern[] = "/tmp/quorvant-fuzz-XXXXXX";
  if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0) std::abort();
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
