// The scored summary: a header, one row per judged QSO, then the band table,
// the total score and a legend. Lines end in CR LF.
#pragma once

#include <cstdint>

#include "base/line_file.h"
#include "base/short_text.h"

namespace qv {

// Creates the summary file on `out` and writes its four header lines.
void writeSummaryHeader(LineFile& out);

// Appends one QSO row to the summary file, on a handle of its own that stays
// open through the scoring pass.
void appendSummaryRow(int bandIndex, const ShortText& dateTime, const ShortText& callsign,
                      const ShortText& txCode, const ShortText& txNumber, const ShortText& rxCode,
                      const ShortText& rxNumber, std::uint8_t qsoPoints, std::uint8_t regionPoints,
                      std::uint8_t pointsSum, const ShortText& remark);

// The end of the scoring pass: the file the rows went to is closed (it must
// still be there).
void closeSummaryRows();
// Closes a row file left open by a stopped run, at the start of a run.
void resetSummaryRows();

// Writes one QSO row into the open `out`.
void writeSummaryRow(LineFile& out, int bandIndex, const ShortText& dateTime,
                     const ShortText& callsign, const ShortText& txCode, const ShortText& txNumber,
                     const ShortText& rxCode, const ShortText& rxNumber, std::uint8_t qsoPoints,
                     std::uint8_t regionPoints, std::uint8_t pointsSum, const ShortText& remark);

// Opens the summary file on `out` for appending and writes the tail from the
// run totals.
void writeSummaryTail(LineFile& out);

}  // namespace qv
