// The Cabrillo 2.0 log: a header from the settings and the claimed score, one
// "QSO: " line for every QSO line of the logs, and "END-OF-LOG:".
#pragma once

#include "base/line_file.h"
#include "base/short_text.h"

namespace qv {

// Creates the Cabrillo file on `out` and writes the header through its
// CREATED-BY line.
void writeCabrilloHeader(LineFile& out);

// Appends one QSO line to the open Cabrillo file. The arguments come in the
// order the dispatch hands them over; `mode` stands second in the line.
void writeQsoLine(LineFile& out, const ShortText& frequency, const ShortText& date,
                  const ShortText& time, const ShortText& myCall, const ShortText& txCode,
                  const ShortText& txNumber, const ShortText& callsign, const ShortText& rxCode,
                  const ShortText& rxNumber, const ShortText& mode);

// Writes "END-OF-LOG:" and closes the file.
void writeCabrilloTrailer(LineFile& out);

}  // namespace qv
