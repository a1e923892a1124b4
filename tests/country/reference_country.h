// The country lookup done the slow, literal way: the whole country file read
// line by line for every callsign. The program's kept table must give the
// same answer in every case.
#pragma once

#include "base/short_text.h"

namespace qvtest {

qv::ShortText lookupCountryByLines(const qv::ShortText& callsign);

}  // namespace qvtest
