// The settings of one run, read once from QUORVANT.INI and only read after.
#pragma once

#include <cstdint>

#include "base/ascii.h"
#include "base/file_system.h"
#include "base/path_name.h"
#include "base/short_text.h"

namespace qv {

inline constexpr int kMaxListLines = 10;

struct Settings {
  ShortText round160_1, round160_2, round80_1, round80_2;
  ShortText name;
  // Upper case and exactly 12 characters, or empty when no "mycall=" line.
  ShortText myCall;
  ShortText addressLines[kMaxListLines];
  std::uint8_t addressCount = 0;
  ShortText commentLines[kMaxListLines];
  std::uint8_t commentCount = 0;
  ShortText category;  // upper case
  ShortText club;
  ShortText operators;
  ShortText mask;     // the column mask of the log lines
  ShortText contest;  // the contest's name as its robot expects it in the Cabrillo log
  bool page = false;  // "page=yes": the station page is written too
};

// The settings of the file `path`. Each line that begins with one of the
// thirteen keys sets its value (everything after the "=", exactly); every other
// line is ignored. An 11th "address=" or "comments=" line is ignored. A file
// that cannot be read stops the run.
Settings readSettings(const FileSystem& fs, const PathName& path);

// Applies one settings line to `s`, as readSettings() does for every line.
void applySettingsLine(Settings& s, const ShortText& line);

// upperCase() of `s`, filled with blanks or cut to exactly 12 characters.
ShortText normaliseCallsign(const ShortText& s);

}  // namespace qv
