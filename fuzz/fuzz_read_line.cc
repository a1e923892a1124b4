// Line reading of arbitrary bytes: no line exceeds 255 characters or holds a
// line end or Ctrl-Z, nothing after a Ctrl-Z is read, and short lines come
// back exactly as they were written.
#include <string>
#include <vector>

#include "base/line_file.h"
#include "base/stops.h"
#include "fuzz_support.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::enterScratchFolder();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  qvfuzz::writeBytes("in", bytes);
  std::vector<std::string> lines;
  try {
    LineFile f(systemFileSystem());
    ShortText line;
    bindName(f, "in");
    openRead(f);
    do {
      readLine(f, line);
      lines.push_back(line.str());
      QV_FUZZ_CHECK(lines.size() <= size + 1);
    } while (!atEnd(f));
    closeFile(f);
  } catch (const RunStop&) {
    QV_FUZZ_CHECK(false);
  }
  for (const std::string& l : lines) {
    QV_FUZZ_CHECK(l.size() <= 255);
    QV_FUZZ_CHECK(l.find_first_of(std::string("\r\n\x1a", 3)) == std::string::npos);
  }
  // The text up to the first Ctrl-Z, cut into lines at CR LF, CR or LF.
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> expected{""};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (i + 1 < text.size()) expected.emplace_back();
      continue;
    }
    if (expected.back().size() < 255) expected.back() += c;
  }
  QV_FUZZ_CHECK(lines == expected);
  return 0;
}
