#include "country/reference_country.h"

#include <algorithm>

#include "base/line_file.h"

namespace qvtest {

namespace {

// `s` without the `count` characters from `start`; a count of 0 or below or a
// start beyond the length changes nothing, a start of 0 or below counts as 1.
qv::ShortText removeText(const qv::ShortText& s, int start, int count) {
  if (count <= 0) return s;
  if (start < 1) start = 1;
  if (start > s.size()) return s;
  // Limits the cut to what is left: 69 from a line of 5 removes 5, so so short a header gives an
  // empty prefix.
  const int n = std::min(count, s.size() - start + 1);
  qv::ShortText out(std::string_view(s.chars, static_cast<std::size_t>(start - 1)));
  out.append(s.view().substr(static_cast<std::size_t>(start - 1 + n)));
  return out;
}

}  // namespace

using namespace qv;

ShortText lookupCountryByLines(const FileSystem& fs, const PathName& path,
                               const ShortText& callsign) {
  LineFile f(fs);
  bindName(f, path);
  openRead(f);
  skipByteOrderMark(f);  // a country file saved with a byte-order mark reads as without
  int bestLength = 0;
  ShortText bestPrefix = "????";
  ShortText line, primaryPrefix, aliasEntry;
  do {
    bool endOfRecord = false;
    readLine(f, line);
    line = removeText(line, 1, 69);
    const int colon = findText(":", line);
    primaryPrefix = colon > 0 ? substring(line, 1, colon - 1) : ShortText();
    const int equals = findText("=", primaryPrefix);
    if (equals > 0) primaryPrefix = substring(primaryPrefix, 1, equals - 1);
    do {
      readLine(f, line);
      ShortText remainder = removeText(line, 1, 4);
      do {
        const int comma = findText(",", remainder);
        if (comma > 0) {
          aliasEntry = substring(remainder, 1, comma - 1);
          remainder = removeText(remainder, 1, comma);
        } else {
          // With no semicolon either, the record still ends and this last entry is lost. A line
          // ending in a comma never gets here: its remainder is empty first, and the record goes
          // on with the next line.
          const int semicolon = findText(";", remainder);
          aliasEntry = semicolon > 0 ? substring(remainder, 1, semicolon - 1) : ShortText();
          if (semicolon > 0) remainder = removeText(remainder, 1, semicolon);
          endOfRecord = true;
        }
        const int paren = findText("(", aliasEntry);
        if (paren > 0) aliasEntry = substring(aliasEntry, 1, paren - 1);
        const int bracket = findText("[", aliasEntry);
        if (bracket > 0) aliasEntry = substring(aliasEntry, 1, bracket - 1);
        // The strict > keeps the earlier entry on a tie; for QB7ZZ a later QB7 still replaces QB.
        if (!aliasEntry.empty() && findText(aliasEntry, callsign) == 1 &&
            aliasEntry.size() > bestLength) {
          bestPrefix = primaryPrefix;
          bestLength = aliasEntry.size();
        }
      } while (!remainder.empty() && !endOfRecord);
    } while (!endOfRecord);
  } while (!atEnd(f));
  closeFile(f);
  return bestPrefix;
}

}  // namespace qvtest
