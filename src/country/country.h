// The country of a worked station: the primary prefix of the country file
// record that holds the longest alias prefix the callsign begins with.
#pragma once

#include "base/short_text.h"

namespace qv {

// The CountryPrefix of `callsign`, "????" when no alias prefix fits. The file
// "cty.dat" is read at the first lookup of a run and kept; a missing file stops
// the run there (error 2).
ShortText lookupCountry(const ShortText& callsign);

// Forgets the kept country file: the next lookup reads it again.
void forgetCountryFile();

// Another way to answer lookupCountry(), for tests that read the file itself.
using CountryLookup = ShortText (*)(const ShortText& callsign);
void setCountryLookup(CountryLookup lookup);

}  // namespace qv
