// The work file "$": one fixed-column line per counted QSO, in the order
// counted. Each line is written as it is counted; the questions the judge asks
// of the file are answered from an index of its lines, each keyed exactly as
// reading the line back would give it (at most 255 characters, fixed columns).
//
// Columns: 1-3 band code, 4-5 mode, 6-17 callsign, 18 period, 19-20 received
// code, 21-24 country prefix, 25-39 date and time.
#pragma once

#include <cstdint>

#include "base/short_text.h"

namespace qv {

struct WorkFileMatch {
  // A line with the same columns 1-18 less than 30 minutes away.
  bool repeatWithin30Min = false;
  // A line with the same columns 1-5 and 18-24.
  bool regionWorked = false;
};

// What the lines of the work file say about a QSO whose columns 1-18 would be
// `repeatKey` and whose columns 1-5 and 18-24 would be `regionKey`.
WorkFileMatch scanWorkFile(const ShortText& repeatKey, const ShortText& regionKey,
                           std::int32_t now);

// Appends one line to the work file (opened at the first use of a pass).
void appendWorkFileLine(const ShortText& line);

// Writes out what the kept-open work file holds so far.
void flushWorkFile();

// The end of the scoring pass: the work file is closed (it must still be there).
void closeWorkFile();

// Forgets the index and any open work file, at the start of a run.
void resetWorkFile();

// Another way to answer scanWorkFile(), for tests that read the file itself.
using WorkFileScanner = WorkFileMatch (*)(const ShortText& repeatKey, const ShortText& regionKey,
                                          std::int32_t now);
void setWorkFileScanner(WorkFileScanner scanner);

}  // namespace qv
