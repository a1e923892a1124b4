#include "country/country.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/line_file.h"
#include "base/stops.h"

namespace qv {

namespace {

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Every alias prefix of the file with the record it first stands in; a later
// record with the same prefix never wins, as equal lengths keep the first.
struct CountryTable {
  bool loaded = false;
  std::vector<ShortText> primaryPrefixes;
  std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>> recordOf;
  int longestEntry = 0;
};

CountryTable table;

// The text before the first `c`, or the whole text when there is none.
std::string_view before(std::string_view s, char c) {
  return s.substr(0, s.find(c));
}

void addEntry(std::string_view entry, std::uint32_t record) {
  // Suffixes such as "(17)" (zone) and "[19]" (ITU zone) are no part of the prefix.
  entry = before(before(entry, '('), '[');
  if (entry.empty()) return;
  if (table.recordOf.try_emplace(std::string(entry), record).second) {
    table.longestEntry = std::max(table.longestEntry, static_cast<int>(entry.size()));
  }
}

// Reads the records in strict alternation of one header line and its alias
// lines. A record's last alias line is the first whose text (after the
// 4-column indent) does not end in ","; the piece after the last "," counts
// only when a ";" ends it.
void loadCountryFile() {
  LineFile f;
  ShortText line;
  bindName(f, "cty.dat");
  openRead(f);
  checkIo();
  do {
    readLine(f, line);
    checkIo();
    std::string_view rest = line.view().substr(std::min<std::size_t>(69, line.size()));
    std::string_view primary = rest.find(':') == std::string_view::npos ? "" : before(rest, ':');
    primary = before(primary, '=');
    const auto record = static_cast<std::uint32_t>(table.primaryPrefixes.size());
    table.primaryPrefixes.emplace_back(primary);
    bool endOfRecord = false;
    do {
      readLine(f, line);
      checkIo();
      std::string_view remainder = line.view().substr(std::min<std::size_t>(4, line.size()));
      do {
        const std::size_t comma = remainder.find(',');
        if (comma != std::string_view::npos) {
          addEntry(remainder.substr(0, comma), record);
          remainder.remove_prefix(comma + 1);
        } else {
          const std::size_t semicolon = remainder.find(';');
          if (semicolon != std::string_view::npos) {
            addEntry(remainder.substr(0, semicolon), record);
            remainder.remove_prefix(semicolon + 1);
          }
          endOfRecord = true;
        }
      } while (!remainder.empty() && !endOfRecord);
    } while (!endOfRecord);
  } while (!atEnd(f));
  checkIo();
  closeFile(f);
  checkIo();
  table.loaded = true;
}

}  // namespace

ShortText lookupCountry(const ShortText& callsign) {
  if (!table.loaded) loadCountryFile();
  const std::string_view call = callsign.view();
  for (int n = std::min(table.longestEntry, callsign.size()); n >= 1; --n) {
    const auto it = table.recordOf.find(call.substr(0, static_cast<std::size_t>(n)));
    if (it != table.recordOf.end()) return table.primaryPrefixes[it->second];
  }
  return "????";
}

void forgetCountryFile() {
  table = CountryTable{};
}

}  // namespace qv
