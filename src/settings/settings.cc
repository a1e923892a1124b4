/*
 * Reads the settings file into a Settings value. readSettings() opens the file, steps over a byte
 * order mark and hands each line to applySettingsLine(), which tries the line against the keys and
 * stores what follows the matching one. A repeated key replaces the earlier value, while
 * "address=" and "comments=" lines add up in file order.
 */
#include "settings/settings.h"

#include <memory>
#include <string_view>

#include "base/line_file.h"
#include "base/stops.h"

namespace qv {

ShortText normaliseCallsign(const ShortText& s) {
  // The added blanks make even an empty call 12 long: "qy2bb" becomes "QY2BB" and seven blanks.
  return substring(joinText(upperCase(s), "            "), 1, 12);
}

namespace {

bool startsWith(const ShortText& line, std::string_view key, ShortText& value) {
  if (!line.view().starts_with(key)) return false;
  // Positions count from 1, so the value of "name=" (5 characters) starts at 6.
  value = substring(line, static_cast<int>(key.size()) + 1, kMaxText);
  return true;
}

void addToList(ShortText* lines, std::uint8_t& count, const ShortText& value) {
  if (count >= kMaxListLines) return;
  lines[count] = value;
  ++count;
}

}  // namespace

void applySettingsLine(Settings& s, const ShortText& line) {
  ShortText v;
  // Each key ends in its only "=", so no key begins another and one line sets one value at most.
  if (startsWith(line, "160-1-round=", v)) s.round160_1 = v;
  if (startsWith(line, "160-2-round=", v)) s.round160_2 = v;
  if (startsWith(line, "80-1-round=", v)) s.round80_1 = v;
  if (startsWith(line, "80-2-round=", v)) s.round80_2 = v;
  if (startsWith(line, "name=", v)) s.name = v;
  if (startsWith(line, "mycall=", v)) s.myCall = normaliseCallsign(v);
  if (startsWith(line, "address=", v)) addToList(s.addressLines, s.addressCount, v);
  if (startsWith(line, "comments=", v)) addToList(s.commentLines, s.commentCount, v);
  if (startsWith(line, "category=", v)) s.category = upperCase(v);
  if (startsWith(line, "club=", v)) s.club = v;
  if (startsWith(line, "operators=", v)) s.operators = v;
  if (startsWith(line, "mask=", v)) s.mask = v;
  if (startsWith(line, "contest=", v)) s.contest = v;
  // Only "yes" in lower case, with no blanks around it, turns this on; a later "page=" line with
  // another value turns it off again.
  if (startsWith(line, "page=", v)) s.page = v.view() == "yes";
}

Settings readSettings(const FileSystem& fs, const PathName& path) {
  Settings s;
  // Its buffer is large: on the heap, where a lack of memory is an error stop.
  const auto file = std::make_unique<LineFile>(fs);
  bindName(*file, path);
  openRead(*file);
  skipByteOrderMark(*file);
  forEachLine(*file, [&](const ShortText& line) { applySettingsLine(s, line); });
  return s;
}

}  // namespace qv
