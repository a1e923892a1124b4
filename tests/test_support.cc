/*
 * Small file-system and text helpers that tests build on: scoped folders, byte-exact reads and
 * writes, and readable reports of differences. File names travel as UTF-8 in plain strings and
 * become paths through one conversion, while the listing turns them back the same way. The two
 * scoped types undo their effect in their destructors, so a test that leaves early by an exception
 * still cleans up.
 */
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qvtest {

namespace fs = std::filesystem;

TempDir::~TempDir() {
  std::error_code ec;
  // Folders a test made unwritable must become writable again to be removed.
  for (auto it = fs::recursive_directory_iterator(path, ec); it != fs::end(it); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path, ec);
}

// The old folder is saved before the change. It belongs to the whole process, so nested objects
// must end in reverse order.
InDir::InDir(const std::string& dir) : previous(fs::current_path().string()) {
  fs::current_path(dir);
}
InDir::~InDir() {
  fs::current_path(previous);
}

namespace {

// The path of a name in UTF-8, on every platform.
fs::path utf8Path(const std::string& name) {
  // Built from `char8_t`, the bytes are read as UTF-8; a plain string would go through the
  // system's code page on Windows.
  return fs::path(std::u8string(name.begin(), name.end()));
}

}  // namespace

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(utf8Path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream in(utf8Path(path), std::ios::binary);
  // A marker instead of an exception, so that a comparison fails with the path in its message.
  if (!in) return "<missing " + path + ">";
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  // The link itself is examined, so a dangling one counts as existing.
  return fs::exists(fs::symlink_status(utf8Path(path), ec));
}

std::string firstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::size_t at = 0, line = 1;
  while (at < a.size() && at < b.size() && a[at] == b[at]) {
    if (a[at] == '\n') ++line;
    ++at;
  }
  const auto lineOf = [&](const std::string& s) {
    // Searching from `at - 1` skips a line end that is itself the difference. For "x\nab" and
    // "x\nac", `at` is 3, the line starts at 2, and "ab" and "ac" are shown.
    const std::size_t from = s.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = from == std::string::npos || at == 0 ? 0 : from + 1;
    const std::size_t end = s.find('\n', start);
    return s.substr(start, (end == std::string::npos ? s.size() : end) - start);
  };
  return "first difference in line " + std::to_string(line) + " (byte " + std::to_string(at) +
         " of " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + "):\n  " +
         lineOf(a) + "\n  " + lineOf(b);
}

std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(utf8Path(dir))) {
    const std::u8string name = e.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  // Directory order is unspecified; sorting by bytes makes results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A text that already has CR LF would get a second CR.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string pathList(const std::vector<std::string>& dirs) {
#ifdef _WIN32
  const char separator = ';';
#else
  const char separator = ':';
#endif
  std::string list;
  for (const std::string& d : dirs) {
    if (!list.empty()) list += separator;
    list += d;
  }
  return list;
}

std::string realCountryFile() {
  return sourceDir() + "/tests/fixtures/country-files/cty.dat";
}
std::string sourceDir() {
  return hostPath(QUORVANT_SOURCE_DIR);
}

}  // namespace qvtest
