#include "scoring/work_file.h"

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/line_file.h"
#include "base/stops.h"
#include "scoring/minute_stamp.h"

namespace qv {

namespace {

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct WorkFileState {
  LineFile file;
  // Columns 1-18 of each line with the minute stamps of columns 25-39.
  std::unordered_map<std::string, std::set<std::int32_t>, TransparentHash, std::equal_to<>>
      stampsOfRepeatKey;
  // Columns 1-5 and 18-24 of each line.
  std::unordered_set<std::string, TransparentHash, std::equal_to<>> regionKeys;
  WorkFileScanner scanner = nullptr;
};

WorkFileState& state() {
  static WorkFileState s;
  return s;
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
  const auto it = s.stampsOfRepeatKey.find(repeatKey.view());
  if (it != s.stampsOfRepeatKey.end()) {
    // Stamps within 29 minutes on either side.
    const auto near = it->second.lower_bound(now - 29);
    m.repeatWithin30Min = near != it->second.end() && *near <= now + 29;
  }
  m.regionWorked = s.regionKeys.find(regionKey.view()) != s.regionKeys.end();
  return m;
}

void appendWorkFileLine(const ShortText& line) {
  WorkFileState& s = state();
  openIfClosed();
  writeText(s.file, line);
  endLine(s.file);
  checkIo();
  // `line` holds at most 255 characters, as a read of the line gives them back.
  const ShortText repeatKey = substring(line, 1, 18);
  const ShortText regionKey = joinText(substring(line, 1, 5), substring(line, 18, 7));
  s.stampsOfRepeatKey[repeatKey.str()].insert(minuteStampOf(substring(line, 25, 15)));
  s.regionKeys.insert(regionKey.str());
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
