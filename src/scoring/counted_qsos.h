// The QSOs counted so far, as the judge asks about them: for each its line of
// the work file "$", keyed exactly as reading the line back would give it (at
// most 255 characters, fixed columns). A value the scoring pass holds, so that
// any number of logs may be judged at once, each with its own.
//
// The columns of a line: work_file_line.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/short_text.h"

namespace qv {

struct WorkFileMatch {
  // A line with the same columns 1-18 less than 30 minutes away.
  bool repeatWithin30Min = false;
  // A line with the same columns 1-5 and 18-24.
  bool regionWorked = false;
};

struct CountedQsos {
  struct Index;
  std::unique_ptr<Index> index;
  CountedQsos();
  ~CountedQsos();
  CountedQsos(CountedQsos&&) noexcept;
  CountedQsos& operator=(CountedQsos&&) noexcept;
};

// What the lines of the counted QSOs say about a QSO whose columns 1-18 would
// be `repeatKey` and whose columns 1-5 and 18-24 would be `regionKey`.
WorkFileMatch matchOf(const CountedQsos& counted, const ShortText& repeatKey,
                      const ShortText& regionKey, std::int32_t now);

// Readies the look-ups of matchOf() and addCounted() for a QSO of these
// keys soon after: asked some QSOs ahead, their waits for memory overlap.
void prefetchCounted(const CountedQsos& counted, std::string_view repeatKey,
                     std::string_view regionKey);
// Adds the QSO of the work-file line `line`. Throws std::bad_alloc when it
// finds no memory.
void addCounted(CountedQsos& counted, const ShortText& line);

}  // namespace qv
