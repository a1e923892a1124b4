#include "scoring/work_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/line_file.h"
#include "base/stops.h"
#include "scoring/minute_stamp.h"

namespace qv {

namespace {

// A key of at most 18 characters, kept in place rather than on the heap.
struct Key {
  std::uint8_t length = 0;
  char chars[18] = {};
  explicit Key(std::string_view s)
      : length(static_cast<std::uint8_t>(std::min<std::size_t>(s.size(), 18))) {
    std::memcpy(chars, s.data(), length);
  }
  bool operator==(const Key& o) const {
    return length == o.length && std::memcmp(chars, o.chars, length) == 0;
  }
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::uint64_t h = 14695981039346656037ull;
    for (int i = 0; i < k.length; ++i)
      h = (h ^ static_cast<unsigned char>(k.chars[i])) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

struct WorkFileState {
  LineFile file;
  // Columns 1-18 of each line with the minute stamps of its columns 25-39, sorted.
  std::unordered_map<Key, std::vector<std::int32_t>, KeyHash> stampsOfRepeatKey;
  // Columns 1-5 and 18-24 of each line.
  std::unordered_set<Key, KeyHash> regionKeys;
  WorkFileScanner scanner = nullptr;
};

WorkFileState& state() {
  // Never destroyed: the index need not be taken apart at the end of the process.
  static WorkFileState* s = new WorkFileState;
  return *s;
}

void openIfClosed() {
  LineFile& f = state().file;
  if (f.mode != FileMode::Closed) return;
  bindName(f, "$");
  openAppend(f);
  checkIo();
}

}  // namespace

WorkFileMatch scanWorkFile(const ShortText& repeatKey, const ShortText& regionKey,
                           std::int32_t now) {
  WorkFileState& s = state();
  if (s.scanner != nullptr) return s.scanner(repeatKey, regionKey, now);
  openIfClosed();
  WorkFileMatch m;
  // A key longer than the columns it is compared with matches no line.
  if (repeatKey.size() <= 18) {
    const auto it = s.stampsOfRepeatKey.find(Key(repeatKey.view()));
    if (it != s.stampsOfRepeatKey.end()) {
      // Stamps within 29 minutes on either side.
      const auto near = std::lower_bound(it->second.begin(), it->second.end(), now - 29);
      m.repeatWithin30Min = near != it->second.end() && *near <= now + 29;
    }
  }
  if (regionKey.size() <= 12) {
    m.regionWorked = s.regionKeys.find(Key(regionKey.view())) != s.regionKeys.end();
  }
  return m;
}

void appendWorkFileLine(const ShortText& line) {
  WorkFileState& s = state();
  openIfClosed();
  writeText(s.file, line);
  endLine(s.file);
  checkIo();
  // `line` holds at most 255 characters, as a read of the line gives them back.
  char region[12];
  const std::string_view front = subview(line, 1, 5), back = subview(line, 18, 7);
  std::memcpy(region, front.data(), front.size());
  std::memcpy(region + front.size(), back.data(), back.size());
  std::vector<std::int32_t>& stamps = s.stampsOfRepeatKey[Key(subview(line, 1, 18))];
  const std::int32_t stamp = minuteStampOf(substring(line, 25, 15));
  stamps.insert(std::upper_bound(stamps.begin(), stamps.end(), stamp), stamp);
  s.regionKeys.insert(Key(std::string_view(region, front.size() + back.size())));
}

void flushWorkFile() {
  LineFile& f = state().file;
  if (f.mode == FileMode::Closed) return;
  // Closing and opening again writes out the buffer and keeps appending.
  closeFile(f);
  checkIo();
  openAppend(f);
  checkIo();
}

void closeWorkFile() {
  LineFile& f = state().file;
  if (f.mode == FileMode::Closed) return;
  checkStillPresent(f);
  checkIo();
  closeFile(f);
  checkIo();
}

void resetWorkFile() {
  WorkFileState& s = state();
  bindName(s.file, "$");  // closes a file left open by a stopped run
  s.stampsOfRepeatKey.clear();
  s.regionKeys.clear();
}

void setWorkFileScanner(WorkFileScanner scanner) {
  state().scanner = scanner;
}

}  // namespace qv
