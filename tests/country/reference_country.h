// The country lookup done the slow, literal way: the whole country file read
// line by line for every callsign. The program's kept table must give the
// same answer in every case.
#pragma once

#include "base/file_system.h"
#include "base/path_name.h"
#include "base/short_text.h"

namespace qvtest {

// The CountryPrefix of `callsign` by the country file `path`.
qv::ShortText lookupCountryByLines(const qv::FileSystem& fs, const qv::PathName& path,
                                   const qv::ShortText& callsign);

}  // namespace qvtest
