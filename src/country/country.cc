#include "country/country.h"

#include <string>
#include <string_view>
#include <vector>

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

struct Entry {
  std::uint64_t hash = 0;
  std::uint32_t text = 0;    // offset of the prefix in `texts`
  std::uint16_t length = 0;  // 0: an empty slot
  std::uint32_t record = 0;
};

// Every alias prefix of the file with the record it first stands in; a later
// record with the same prefix never wins, as equal lengths keep the first.
// An open-addressing table, and per first character the lengths that occur.
struct CountryTable {
  bool loaded = false;
  std::vector<ShortText> primaryPrefixes;
  std::string texts;
  std::vector<Entry> slots;
  // Per slot a part of the entry's hash, 0 when empty: the probe reads these.
  std::vector<std::uint16_t> tags;
  std::size_t used = 0;
  std::uint64_t lengthsOfFirst[256] = {};  // bit n: an entry of length n+1
  bool longerOfFirst[256] = {};            // an entry of more than 64 characters
};

CountryTable table;
CountryLookup replacement = nullptr;

std::uint16_t tagOf(std::uint64_t hash) {
  return static_cast<std::uint16_t>((hash >> 48) | 1u);
}

const Entry* findEntry(std::string_view prefix, std::uint64_t hash) {
  const std::size_t mask = table.slots.size() - 1;
  const std::uint16_t tag = tagOf(hash);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    if (table.tags[i] == 0) return nullptr;
    if (table.tags[i] != tag) continue;
    const Entry& e = table.slots[i];
    if (e.hash == hash && e.length == prefix.size() &&
        std::string_view(table.texts).substr(e.text, e.length) == prefix) {
      return &e;
    }
  }
}

void grow() {
  std::vector<Entry> old = std::move(table.slots);
  std::vector<std::uint16_t> oldTags = std::move(table.tags);
  table.slots.assign(old.empty() ? 1024 : old.size() * 2, Entry{});
  table.tags.assign(table.slots.size(), 0);
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t o = 0; o < old.size(); ++o) {
    if (oldTags[o] == 0) continue;
    std::size_t i = old[o].hash & mask;
    while (table.tags[i] != 0)
      i = (i + 1) & mask;
    table.slots[i] = old[o];
    table.tags[i] = oldTags[o];
  }
}

// The text before the first `c`, or the whole text when there is none.
std::string_view before(std::string_view s, char c) {
  return s.substr(0, s.find(c));
}

void addEntry(std::string_view entry, std::uint32_t record) {
  // Suffixes such as "(17)" (zone) and "[19]" (ITU zone) are no part of the prefix.
  entry = before(before(entry, '('), '[');
  if (entry.empty()) return;
  std::uint64_t hash = kHashStart;
  for (char c : entry)
    hash = hashStep(hash, c);
  if (!table.slots.empty() && findEntry(entry, hash) != nullptr) return;
  if (2 * (table.used + 1) > table.slots.size()) grow();
  const std::size_t mask = table.slots.size() - 1;
  std::size_t i = hash & mask;
  while (table.tags[i] != 0)
    i = (i + 1) & mask;
  table.tags[i] = tagOf(hash);
  table.slots[i] = Entry{hash, static_cast<std::uint32_t>(table.texts.size()),
                         static_cast<std::uint16_t>(entry.size()), record};
  table.texts.append(entry);
  ++table.used;
  const auto first = static_cast<unsigned char>(entry[0]);
  if (entry.size() <= 64) {
    table.lengthsOfFirst[first] |= 1ull << (entry.size() - 1);
  } else {
    table.longerOfFirst[first] = true;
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
  if (replacement != nullptr) return replacement(callsign);
  if (!table.loaded) loadCountryFile();
  const std::string_view call = callsign.view();
  if (call.empty() || table.used == 0) return "????";
  const auto first = static_cast<unsigned char>(call[0]);
  const std::uint64_t lengths = table.lengthsOfFirst[first];
  const int longest = table.longerOfFirst[first] ? callsign.size() : std::min(callsign.size(), 64);
  std::uint64_t hashes[kMaxText];
  std::uint64_t h = kHashStart;
  for (int n = 0; n < longest; ++n)
    hashes[n] = h = hashStep(h, call[static_cast<std::size_t>(n)]);
  for (int n = longest; n >= 1; --n) {
    if (n <= 64 && (lengths >> (n - 1) & 1) == 0) continue;
    const Entry* e = findEntry(call.substr(0, static_cast<std::size_t>(n)), hashes[n - 1]);
    if (e != nullptr) return table.primaryPrefixes[e->record];
  }
  return "????";
}

void setCountryLookup(CountryLookup lookup) {
  replacement = lookup;
}

void forgetCountryFile() {
  table = CountryTable{};
}

}  // namespace qv
