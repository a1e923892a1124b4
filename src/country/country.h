// The country of a worked station: the primary prefix of the country file
// record that holds the longest alias prefix the callsign begins with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/open_table.h"
#include "base/path_name.h"
#include "base/short_text.h"

namespace qv {

// Where a country lies, as its record in the country file gives it: degrees
// north and east (the file counts longitude west).
struct CountryPlace {
  bool known = false;  // the record's latitude and longitude are numbers in range
  double latitude = 0, longitude = 0;
};

// One alias prefix: where its text is, how long it is and the record it
// first stands in.
struct PrefixSlot {
  std::uint32_t text;
  std::uint32_t record;
  std::uint16_t length;
};

// The country file of a run, read once and kept: every alias
// prefix with the record it first stands in (a later record with the same
// prefix never wins, as equal lengths keep the first). The prefixes that
// begin with "=" (whole callsigns in the file's notation) stand in a table of
// their own, so that those a callsign can begin with are few enough to stay
// in the cache. Only a callsign that begins with "=" can match one of them,
// so that table is made from the file's list of them at the first such
// lookup (they are seven in ten of a current file's prefixes). Per first
// character the lengths that occur.
struct CountryTable {
  bool loaded = false;  // the file has been read into it
  std::vector<ShortText> primaryPrefixes;
  std::vector<CountryPlace> places;  // one per record
  std::vector<std::string> names;    // one per record: its header's first field
  std::string texts;
  // Sizes at which a current country file needs no growing.
  OpenTable<PrefixSlot> plain{std::size_t{1} << 14};
  // The prefixes with "=" in the file's order, their texts in `texts`.
  std::vector<PrefixSlot> wholeCallsListed;
  mutable OpenTable<PrefixSlot> wholeCalls{std::size_t{1} << 16};
  mutable std::once_flag wholeCallsMade;
  std::size_t used = 0;                    // prefixes in `plain`, and listed with "="
  std::uint64_t lengthsOfFirst[256] = {};  // bit n: an entry of length n+1
  bool longerOfFirst[256] = {};            // an entry of more than 64 characters

  CountryTable() = default;
  CountryTable(const CountryTable&) = delete;
  CountryTable& operator=(const CountryTable&) = delete;
};

// Reads the country file `file` of `fs` into `table`, which is then loaded: a
// missing file stops the run (error 2), and a table that finds no memory
// throws std::bad_alloc.
void readCountryFile(const FileSystem& fs, const PathName& file, CountryTable& table);

// The record of the loaded `table` whose alias prefix is the longest that
// `callsign` begins with, kNoCountry when none fits.
inline constexpr std::uint32_t kNoCountry = 0xFFFFFFFFu;
std::uint32_t countryRecordOf(const CountryTable& table, const ShortText& callsign);

// The CountryPrefix of `record`, "????" for kNoCountry; kept as long as `table`.
const ShortText& countryPrefixOf(const CountryTable& table, std::uint32_t record);

// The place of `record`; none for kNoCountry.
CountryPlace countryPlaceOf(const CountryTable& table, std::uint32_t record);

// The name of `record`'s country as the file gives it; empty for kNoCountry.
std::string_view countryNameOf(const CountryTable& table, std::uint32_t record);

// The CountryPrefix of `callsign` in the loaded `table`, "????" when no alias
// prefix fits.
ShortText lookupCountry(const CountryTable& table, const ShortText& callsign);

}  // namespace qv
