// What the scoring pass's judged QSOs add to its counts, to what the
// contester is told and to the work file "$": counted QSO by QSO where a
// slice's verdicts are reported, on any thread, and added up slice after
// slice, in their order, on the pass's own thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/scoring_pass.h"
#include "scoring/judge.h"
#include "scoring/run_totals.h"

namespace qv {

// Counts what the contester is warned of in a QSO of the line `line`.
void noteQso(Noted (&notes)[kNoteKinds], const QsoNotes& n, std::uint64_t line);

// Counts why a judged QSO of the line `line` did not count (`cause`) and,
// when it is `noted`, what the contester is warned of in it.
void noteJudged(Noted (&causes)[kCauses], Noted (&notes)[kNoteKinds], Cause cause,
                const QsoNotes& n, bool noted, std::uint64_t line);

// Counts the date of a judged QSO by its place; nearly every QSO has the
// date of the one before.
inline void noteDate(NightDates& dates, std::uint16_t place) {
  if (place == dates.last) return;
  dates.last = place;
  dates.seen.set(place);
}

// What the judged QSOs of a slice add up to; first lines among the slice's,
// from 0.
struct SliceTally {
  RunTotals totals;  // its counters alone
  Noted causes[kCauses];
  Noted notes[kNoteKinds];
  std::vector<std::uint16_t> datePlaces;  // each where it is not the one before
  std::string workLines;                  // its counted QSOs' lines of "$"
  bool anyBand = false;                   // a QSO of a band, for which "$" is opened
};

// `t` made empty for a slice's QSOs, keeping its room.
void clearTally(SliceTally& t);

// A judged QSO of the slice's line `lineOfSlice`, of the verdict `v`, counted
// in `t`: why it did not count, what the contester is warned of (`noted`: any
// of its notes), its date's place, and its line of "$" `workLine` when it
// counts.
struct JudgedQso {
  const Verdict& v;
  std::string_view workLine;
  std::uint32_t lineOfSlice;
  bool noted;
  std::uint16_t datePlace;
};
void tallyJudged(SliceTally& t, const JudgedQso& q);

// The slice's tally added to the pass's outputs: the totals, the causes and
// warnings with their first lines after the joined log's first
// `linesBefore`, the dates, and "$", opened at the first QSO of a band and
// grown by the slice's counted lines.
void addTally(PassOutputs& out, const SliceTally& t, std::uint64_t linesBefore);

}  // namespace qv
