/*
 * Counts judged QSOs slice by slice and folds the counts into the pass's outputs. A tally is
 * emptied by clearTally, takes its QSOs one at a time through tallyJudged, and reaches PassOutputs
 * only in addTally. Both stages keep the first line they meet and ignore later ones, so QSOs must
 * come in line order and slices in log order.
 */
#include "run/pass_tally.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace qv {

void noteQso(Noted (&notes)[kNoteKinds], const QsoNotes& n, std::uint64_t line) {
  // Most QSOs have nothing to be told of: all their flags at once.
  std::uint64_t flags = 0;
  // The flags start at zero, so bytes that the notes don't fill stay zero; the assert keeps the
  // copy from running past them.
  static_assert(sizeof n <= sizeof flags);
  std::memcpy(&flags, &n, sizeof n);
  if (flags == 0) return;
  const bool kinds[kNoteKinds] = {n.date, n.time, n.mode, n.band, n.sentNumber};
  for (int k = 0; k < kNoteKinds; ++k) {
    if (!kinds[k]) continue;
    if (notes[k].count++ == 0) notes[k].firstLine = line;
  }
}

void noteJudged(Noted (&causes)[kCauses], Noted (&notes)[kNoteKinds], Cause cause,
                const QsoNotes& n, bool noted, std::uint64_t line) {
  if (cause != Cause::None) {
    Noted& c = causes[static_cast<int>(cause)];
    if (c.count++ == 0) c.firstLine = line;
  }
  if (noted) noteQso(notes, n, line);
}

void clearTally(SliceTally& t) {
  t.totals = RunTotals();
  std::fill(std::begin(t.causes), std::end(t.causes), Noted());
  std::fill(std::begin(t.notes), std::end(t.notes), Noted());
  t.datePlaces.clear();
  t.workLines.clear();
  t.anyBand = false;
}

void tallyJudged(SliceTally& t, const JudgedQso& q) {
  const Verdict& v = q.v;
  countInTotals(v, t.totals);
  if (v.band != 0) t.anyBand = true;
  if (v.qsoPoints != 0) {
    t.workLines.append(q.workLine);
    t.workLines.append("\r\n");
  }
  noteJudged(t.causes, t.notes, v.cause, v.notes, q.noted, q.lineOfSlice);
  // A QSO whose date is noted adds no place. Places 3, 3, 4, 3 are kept as 3, 4, 3; the set in
  // noteDate drops the repeat.
  if (!v.notes.date && (t.datePlaces.empty() || t.datePlaces.back() != q.datePlace))
    t.datePlaces.push_back(q.datePlace);
}

namespace {

// What `count` adds to the pass's `noted`, its first line among those of a
// slice after the joined log's first `linesBefore`.
void addNoted(Noted& noted, const Noted& count, std::uint64_t linesBefore) {
  if (count.count == 0) return;
  if (noted.count == 0) noted.firstLine = linesBefore + count.firstLine + 1;
  noted.count += count.count;
}

}  // namespace

void addTally(PassOutputs& out, const SliceTally& t, std::uint64_t linesBefore) {
  RunTotals& totals = out.totals;
  for (int b = 0; b < kBands; ++b) {
    totals.qsosPerBand[b] += t.totals.qsosPerBand[b];
    totals.pointsPerBand[b] += t.totals.pointsPerBand[b];
    totals.newRegionsPerBand[b] += t.totals.newRegionsPerBand[b];
  }
  totals.score += t.totals.score;
  totals.rowsDone += t.totals.rowsDone;
  // Opened before the append, and even when no QSO earned points, since a band alone sets the
  // flag.
  if (t.anyBand) openWorkFile(out.workFile);
  if (!t.workLines.empty()) appendWorkFileLines(out.workFile, t.workLines);
  for (int c = 0; c < kCauses; ++c)
    addNoted(out.causes[c], t.causes[c], linesBefore);
  for (int k = 0; k < kNoteKinds; ++k)
    addNoted(out.notes[k], t.notes[k], linesBefore);
  for (const std::uint16_t place : t.datePlaces)
    noteDate(out.dates, place);
}

}  // namespace qv
