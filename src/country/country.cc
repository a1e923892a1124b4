#include "country/country.h"

#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/line_file.h"
#include "base/stops.h"

namespace qv {

namespace {

// FNV-1a, extended one byte at a time, so that the hashes of every prefix of a
// callsign come out of one pass.
constexpr std::uint64_t kHashStart = 14695981039346656037ull;
inline std::uint64_t hashStep(std::uint64_t h, char c) {
  return (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}

// The low bits of an FNV-1a hash depend on the low bits of the characters
// alone, so the table is given a mix of all of them.
std::uint64_t mixed(std::uint64_t hash) {
  hash = (hash ^ (hash >> 32)) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

// Whether `slot` holds `prefix`.
struct SamePrefix {
  const CountryTable& table;
  std::string_view prefix;
  bool operator()(const PrefixSlot& slot) const {
    return sameBytes(std::string_view(table.texts.data() + slot.text, slot.length), prefix);
  }
};

// The text before the first `c`, or the whole text when there is none.
std::string_view before(std::string_view s, char c) {
  return s.substr(0, s.find(c));
}

std::uint64_t hashOfText(std::string_view text) {
  std::uint64_t h = kHashStart;
  for (const char c : text)
    h = hashStep(h, c);
  return mixed(h);
}

// Adds `slot`, whose text is in `table.texts`, to `t` unless its prefix is
// there already; true when it is added.
bool addSlot(const CountryTable& table, OpenTable<PrefixSlot>& t, std::uint64_t hash,
             const PrefixSlot& slot) {
  bool added = false;
  t.findOrAdd(hash, SamePrefix{table, std::string_view(table.texts).substr(slot.text, slot.length)},
              slot, added, [&table](const PrefixSlot& s) {
                return hashOfText(std::string_view(table.texts).substr(s.text, s.length));
              });
  return added;
}

void addEntry(CountryTable& table, std::string_view entry, std::uint32_t record) {
  // Suffixes such as "(17)" (zone) and "[19]" (ITU zone) are no part of the
  // prefix, which ends at the first of them. Its hash comes out of the same pass.
  std::uint64_t hash = kHashStart;
  std::size_t length = 0;
  for (; length < entry.size(); ++length) {
    const char c = entry[length];
    if (c == '(' || c == '[') break;
    hash = hashStep(hash, c);
  }
  entry = entry.substr(0, length);
  if (entry.empty()) return;
  const PrefixSlot slot{static_cast<std::uint32_t>(table.texts.size()), record,
                        static_cast<std::uint16_t>(entry.size())};
  table.texts.append(entry);
  if (entry[0] == '=') {
    // Listed, and kept in the table of its own only when it is first asked for.
    table.wholeCallsListed.push_back(slot);
  } else if (!addSlot(table, table.plain, mixed(hash), slot)) {
    table.texts.resize(slot.text);  // the prefix stands in an earlier record
    return;
  }
  ++table.used;
  const auto first = static_cast<unsigned char>(entry[0]);
  if (entry.size() <= 64) {
    table.lengthsOfFirst[first] |= 1ull << (entry.size() - 1);
  } else {
    table.longerOfFirst[first] = true;
  }
}

// Adds the prefixes of one alias line of `record`; true when the line is the
// record's last: its text (after the 4-column indent) does not end in ",".
// The piece after the last "," counts only when a ";" ends it.
bool addAliasLine(CountryTable& table, const ShortText& line, std::uint32_t record) {
  std::string_view remainder = line.view().substr(std::min<std::size_t>(4, line.size()));
  do {
    const std::size_t comma = remainder.find(',');
    if (comma == std::string_view::npos) {
      const std::size_t semicolon = remainder.find(';');
      if (semicolon != std::string_view::npos)
        addEntry(table, remainder.substr(0, semicolon), record);
      return true;
    }
    addEntry(table, remainder.substr(0, comma), record);
    remainder.remove_prefix(comma + 1);
  } while (!remainder.empty());
  return false;
}

// The latitude and longitude of a record's header line, its fifth and sixth
// fields: "Name: CQ: ITU: continent: latitude: longitude: offset: prefix:".
CountryPlace placeOfHeader(std::string_view line) {
  std::string_view field[6];
  for (std::string_view& f : field) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    f = trimmed(line.substr(0, colon));
    line.remove_prefix(colon + 1);
  }
  CountryPlace place;
  double west = 0;
  const auto number = [](std::string_view text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
  };
  if (!number(field[4], place.latitude) || !number(field[5], west)) return {};
  if (place.latitude < -90 || place.latitude > 90 || west < -180 || west > 180) return {};
  place.longitude = -west;
  place.known = true;
  return place;
}

}  // namespace

// Reads the records in strict alternation of one header line and its alias
// lines; a file that ends inside a record ends the record.
void readCountryFile(const FileSystem& fs, const PathName& name, CountryTable& table) {
  // Its buffer is large: on the heap, where a lack of memory is an error stop.
  const auto file = std::make_unique<LineFile>(fs);
  bindName(*file, name);
  openRead(*file);
  skipByteOrderMark(*file);
  bool inRecord = false;
  std::uint32_t record = 0;
  forEachLine(*file, [&](const ShortText& line) {
    if (!inRecord) {
      std::string_view rest = line.view().substr(std::min<std::size_t>(69, line.size()));
      std::string_view primary = rest.find(':') == std::string_view::npos ? "" : before(rest, ':');
      record = static_cast<std::uint32_t>(table.primaryPrefixes.size());
      table.primaryPrefixes.emplace_back(before(primary, '='));
      table.places.push_back(placeOfHeader(line.view()));
      const std::string_view header = line.view();
      table.names.emplace_back(trimmed(header.substr(0, header.find(':'))));
      inRecord = true;
      return;
    }
    if (addAliasLine(table, line, record)) inRecord = false;
  });
  table.loaded = true;
}

const ShortText& countryPrefixOf(const CountryTable& table, std::uint32_t record) {
  static const ShortText kUnknown("????");
  return record == kNoCountry ? kUnknown : table.primaryPrefixes[record];
}

std::string_view countryNameOf(const CountryTable& table, std::uint32_t record) {
  return record == kNoCountry ? std::string_view() : std::string_view(table.names[record]);
}

CountryPlace countryPlaceOf(const CountryTable& table, std::uint32_t record) {
  return record == kNoCountry ? CountryPlace{} : table.places[record];
}

ShortText lookupCountry(const CountryTable& table, const ShortText& callsign) {
  // Its characters alone copied.
  ShortText prefix;
  prefix.assign(countryPrefixOf(table, countryRecordOf(table, callsign)).view());
  return prefix;
}

namespace {

// The table of the prefixes with "=", made at its first use: a later
// record's prefix that is already there is left out, as it is in `plain`.
const OpenTable<PrefixSlot>& wholeCallsOf(const CountryTable& table) {
  std::call_once(table.wholeCallsMade, [&table] {
    for (const PrefixSlot& slot : table.wholeCallsListed)
      addSlot(table, table.wholeCalls,
              hashOfText(std::string_view(table.texts).substr(slot.text, slot.length)), slot);
  });
  return table.wholeCalls;
}

}  // namespace

std::uint32_t countryRecordOf(const CountryTable& table, const ShortText& callsign) {
  const std::string_view call = callsign.view();
  if (call.empty() || table.used == 0) return kNoCountry;
  const auto first = static_cast<unsigned char>(call[0]);
  const OpenTable<PrefixSlot>& t = call[0] == '=' ? wholeCallsOf(table) : table.plain;
  if (t.size() == 0) return kNoCountry;
  std::uint64_t hashes[kMaxText];
  if (!table.longerOfFirst[first]) {
    // Only the lengths that some prefix of this first character has are tried
    // (a whole run of a 20,000-QSO log: 2.3 % fewer instructions than trying
    // every length, callgrind).
    // The lengths of the prefixes of the same first character that fit the
    // callsign, tried from the longest down.
    std::uint64_t lengths = table.lengthsOfFirst[first];
    if (call.size() < 64) lengths &= (std::uint64_t{1} << call.size()) - 1;
    if (lengths == 0) return kNoCountry;
    const int longest = 64 - std::countl_zero(lengths);
    std::uint64_t h = kHashStart;
    for (int n = 0; n < longest; ++n)
      hashes[n] = h = hashStep(h, call[static_cast<std::size_t>(n)]);
    while (lengths != 0) {
      const int n = 64 - std::countl_zero(lengths);
      const SamePrefix same{table, call.substr(0, static_cast<std::size_t>(n))};
      if (const PrefixSlot* slot = t.find(mixed(hashes[n - 1]), same)) return slot->record;
      lengths &= ~(std::uint64_t{1} << (n - 1));
    }
    return kNoCountry;
  }
  // Some prefix of this first character is longer than 64: every length is tried.
  const std::uint64_t lengths = table.lengthsOfFirst[first];
  std::uint64_t h = kHashStart;
  for (int n = 0; n < callsign.size(); ++n)
    hashes[n] = h = hashStep(h, call[static_cast<std::size_t>(n)]);
  for (int n = callsign.size(); n >= 1; --n) {
    if (n <= 64 && (lengths >> (n - 1) & 1) == 0) continue;
    const SamePrefix same{table, call.substr(0, static_cast<std::size_t>(n))};
    if (const PrefixSlot* slot = t.find(mixed(hashes[n - 1]), same)) return slot->record;
  }
  return kNoCountry;
}

}  // namespace qv
