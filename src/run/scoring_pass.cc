#include "run/scoring_pass.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "base/console.h"
#include "base/line_stops.h"
#include "base/system.h"
#include "reports/cabrillo.h"
#include "reports/summary.h"
#include "run/pass_tally.h"
#include "scoring/judge.h"

namespace qv {

namespace {

// The pass's view of what it is given and what it makes.
struct PassRun {
  const FileSystem& fs;
  const PassInputs& in;
  PassOutputs& out;
};

// The scoring pass takes the joined log in pieces of whole lines, each cut
// into slices. What a QSO needs no other QSO for (its line cut out, its
// decoding, its country, the rules of its own, its summary row, Cabrillo line
// and page record) is done slice by slice on many threads. The judging that
// goes QSO by QSO is done in two steps: the moves between bands on this
// thread, then the questions to the counted QSOs band by band on many (a
// QSO can only match counted QSOs of its own band). Every file operation is
// done on this thread in the order of the QSOs. The reports are the same
// bytes whatever the threads. A QSO is decoded once and kept small between
// the steps (where its line is, a few numbers, its keys, the head of its
// summary row and its page record, which its verdict completes).
constexpr std::size_t kPieceBytes = 256u << 10;
constexpr std::size_t kPieceSlices = 32;
// More threads than these find too little to share in a piece.
constexpr unsigned kMostPassThreads = 8;

// A QSO of a slice, from its line to its verdict.
struct PassQso {
  std::uint32_t line = 0;         // where its line begins in the slice's text
  std::uint32_t lineOfSlice = 0;  // its line among the slice's, from 0
  std::uint32_t keys = 0;         // where its keys begin in the slice's keys
  std::uint32_t rowHead = 0;      // where its summary row's head begins in the slice's
  std::uint32_t country = kNoCountry;
  std::uint8_t lineLength = 0;
  // Its repeat key, region key and line of "$", one after another.
  std::uint8_t repeatLength = 0, regionLength = 0, workLineLength = 0;
  std::uint16_t rowHeadLength = 0;
  RuleChecks checks;
  QsoNotes notes;
};

// What of a QSO the steps on this thread read, packed apart from the rest of
// it: each line of memory that a helper wrote and this thread reads moves
// between the cores' caches, so that the fewer lines the better.
struct PassStep {
  std::int32_t now = 0;         // the judge's minute stamp
  std::uint16_t datePlace = 0;  // of its date, when its notes find it "20yy-mm-dd"
  std::uint8_t band = 0;
  char hour[2] = {};
  std::uint8_t hourLength = 0;
  bool noted = false;        // any of its notes
  bool dateAndTime = false;  // both of their forms
  BandMove move;
};

// A slice of a piece and what is made of it apart from the others, on lines
// of memory of its own.
struct alignas(kCacheLine) PassSlice {
  std::string_view text;        // its whole lines
  std::uint64_t lines = 0;      // how many
  std::vector<PassQso> qsos;    // its QSO lines
  std::vector<PassStep> steps;  // of each of them
  // Where the verdicts of its QSOs of each band begin.
  std::size_t firstVerdicts[kBands + 1] = {};
  std::string keys;      // its QSOs' keys
  std::string rowHeads;  // its QSOs' summary rows as far as no verdict makes them
  std::string rows;      // its summary rows
  // Its Cabrillo lines, while they are kept: in its room, then what the room
  // could not hold.
  char* cabrilloRoom = nullptr;
  std::size_t cabrilloRoomSize = 0, cabrilloUsed = 0;
  std::string cabrillo;
  PageNight page;  // its QSOs as the page keeps them, when asked for
  // What its judged QSOs add to the pass's counts and to "$", counted by the
  // thread that reports it.
  SliceTally tally;
};

// The verdicts of a band's QSOs of a piece, in their order: each band's
// helper writes lines of memory of its own.
struct PassVerdict {
  std::uint8_t qsoPoints = 0, regionPoints = 0, pointsSum = 0;
  Remark remark = Remark::None;
  Cause cause = Cause::None;
};
// Where a QSO of a piece is: its slice and its place among the slice's QSOs.
struct PassPlace {
  std::uint32_t slice = 0, qso = 0;
};
struct alignas(kCacheLine) BandVerdicts {
  std::vector<PassPlace> qsos;  // the band's QSOs of the piece, in their order
  std::vector<PassVerdict> list;
};

// A piece of the joined log between its steps.
struct PassPiece {
  std::string text;
  PassSlice slices[kPieceSlices];
  BandVerdicts verdicts[kBands + 1];  // by BandIndex
  std::size_t sliceCount = 0;
  bool keepCabrillo = true;
  PoolJob job;  // its preparing, then its reporting
};

// The pass keeps five pieces in its steps at once: while this thread moves
// one between bands and counts and writes the one two before, the helpers
// prepare the next two, judge the one before by band and report the one
// before that. Two pieces prepared at once leave the helpers a step's time
// more for the piece this thread waits for next (the preparing is the
// largest share of the work).
constexpr std::uint64_t kPiecesPrepared = 2;
constexpr std::uint64_t kPiecesInSteps = kPiecesPrepared + 3;
struct PassState {
  PassPiece pieces[kPiecesInSteps];
  alignas(kCacheLine) std::uint64_t received = 0;  // the pieces handed to the pass
  std::uint64_t linesBefore = 0;  // the joined log's lines before the piece judged next
  unsigned threads = 1;
  bool started = false;  // the pool's helpers
  // Last, so that its helpers end before the pieces they work on go.
  alignas(kCacheLine) WorkerPool pool;
};

// Starts the job of `work(slice)` for each slice of `piece`, before the jobs
// started earlier when it comes `first`.
template <typename Work>
void startSlices(PassState& ps, PassPiece& piece, Work&& work, bool first = false) {
  startJob(
      ps.pool, piece.job, piece.sliceCount,
      [&piece, work](std::size_t s) { work(piece.slices[s]); }, first);
}

// Cuts `piece` into slices of whole lines of about the same size.
void cutIntoSlices(PassPiece& ps, std::string_view piece) {
  const char* at = piece.data();
  const char* const end = at + piece.size();
  ps.sliceCount = 0;
  const std::size_t step = piece.size() / kPieceSlices + 1;
  while (at < end) {
    const char* cut = end;
    if (static_cast<std::size_t>(end - at) > step) {
      // Just past the first line end from the step on.
      cut = lines::pastLineEnd(lines::findLineStop(at + step, end), end);
    }
    ps.slices[ps.sliceCount++].text = std::string_view(at, static_cast<std::size_t>(cut - at));
    at = cut;
    if (ps.sliceCount == kPieceSlices - 1) {
      ps.slices[ps.sliceCount++].text = std::string_view(at, static_cast<std::size_t>(end - at));
      break;
    }
  }
}

// What the steps on this thread read of the QSO `q` judged as far as `j`.
void keepStep(PassStep& step, const QsoJudging& j, const QsoFields& q) {
  step.now = j.facts.now;
  step.band = static_cast<std::uint8_t>(j.facts.band);
  // Its hour as it is: two characters, or fewer of a short date and time.
  step.hourLength = static_cast<std::uint8_t>(std::min<std::size_t>(2, j.facts.hour.size()));
  for (std::size_t i = 0; i < step.hourLength; ++i)
    step.hour[i] = j.facts.hour[i];
  const QsoNotes& n = j.notes;
  step.noted = n.date || n.time || n.mode || n.band || n.sentNumber;
  step.dateAndTime = !n.date && !n.time;
  if (!n.date) step.datePlace = static_cast<std::uint16_t>(NightDates::placeOf(q.date.chars));
}

// What of the QSO's judging needs no other QSO, kept in `p`, `step` and the
// slice's keys.
void keepJudging(PassQso& p, PassStep& step, const QsoJudging& j, std::string& keys,
                 const QsoFields& q) {
  keepStep(step, j, q);
  const QsoNotes& n = j.notes;
  p.checks = j.checks;
  p.notes = n;
  p.keys = static_cast<std::uint32_t>(keys.size());
  p.repeatLength = j.keys.repeatKey.length;
  p.regionLength = j.keys.regionKey.length;
  p.workLineLength = j.workFileLine.length;
  keys.append(j.keys.repeatKey.view());
  keys.append(j.keys.regionKey.view());
  keys.append(j.workFileLine.view());
}

// The keys of `p` as keepJudging() kept them in its slice's `keys`.
struct KeptKeys {
  std::string_view repeatKey, regionKey, workFileLine;
};
KeptKeys keysOf(const PassQso& p, std::string_view keys) {
  keys = keys.substr(p.keys);
  return {keys.substr(0, p.repeatLength), keys.substr(p.repeatLength, p.regionLength),
          keys.substr(p.repeatLength + p.regionLength, p.workLineLength)};
}

// The judging kept in `p` and `step`, as verdictInOrder() takes it.
void judgingKept(const PassQso& p, const PassStep& step, std::string_view keys, QsoJudging& j) {
  j.facts.now = step.now;
  j.facts.band = step.band;
  j.checks = p.checks;
  j.notes = p.notes;
  const KeptKeys kept = keysOf(p, keys);
  j.keys.repeatKey.assign(kept.repeatKey);
  j.keys.regionKey.assign(kept.regionKey);
  j.workFileLine.assign(kept.workFileLine);
}

// The most bytes a block of Cabrillo lines holds, but for a room larger.
constexpr std::size_t kCabrilloBlock = std::size_t{4} << 20;

// A block of Cabrillo lines of `size` bytes: small pages for the helpers of
// a pass on `threads` threads to write, the heap for one thread's.
char* newCabrilloBlock(CabrilloLines& kept, std::size_t size, unsigned threads) {
  if (threads > 1) {
    kept.smallBlocks.push_back(sys::takeSmallPages(size));
    return kept.smallBlocks.back().bytes;
  }
  kept.blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
  return kept.blocks.back().get();
}

// A room for the Cabrillo lines of each slice of `piece`, twice its text
// and one more line: a Cabrillo line is rarely twice as long as its QSO's.
void giveCabrilloRooms(CabrilloLines& kept, PassPiece& piece, unsigned threads) {
  for (std::size_t s = 0; s < piece.sliceCount; ++s) {
    PassSlice& slice = piece.slices[s];
    const std::size_t room = 2 * slice.text.size() + kQsoLineRoom;
    if (kept.block == nullptr || kept.blockSize - kept.blockUsed < room) {
      kept.blockSize = std::max(kCabrilloBlock, room);
      kept.block = newCabrilloBlock(kept, kept.blockSize, threads);
      kept.blockUsed = 0;
    }
    slice.cabrilloRoom = kept.block + kept.blockUsed;
    slice.cabrilloRoomSize = room;
    kept.blockUsed += room;
  }
}

// The Cabrillo line of `q` kept among the slice's: in its room while a whole
// line fits, then spilled.
void keepCabrilloLine(PassSlice& slice, const QsoFields& q, const ShortText& myCall) {
  if (slice.cabrillo.empty() && slice.cabrilloRoomSize - slice.cabrilloUsed >= kQsoLineRoom) {
    char* const at = slice.cabrilloRoom + slice.cabrilloUsed;
    slice.cabrilloUsed += static_cast<std::size_t>(putQsoLineAt(at, q, myCall) - at);
    return;
  }
  appendQsoLine(slice.cabrillo, q, myCall);
}

// The Cabrillo lines of the slices of `piece`, whose QSOs are `qsos`, kept
// in their order: each room as far as it is used, then what it spilled.
void keepPieceLines(CabrilloLines& kept, PassPiece& piece, std::uint64_t qsos) {
  for (std::size_t s = 0; s < piece.sliceCount; ++s) {
    PassSlice& slice = piece.slices[s];
    kept.lines.emplace_back(slice.cabrilloRoom, slice.cabrilloUsed);
    kept.bytes += slice.cabrilloUsed;
    if (slice.cabrillo.empty()) continue;
    kept.bytes += slice.cabrillo.size();
    kept.spilled.push_back(std::make_unique<std::string>(std::move(slice.cabrillo)));
    kept.lines.emplace_back(*kept.spilled.back());
    slice.cabrillo = std::string();
  }
  kept.kept += qsos;
  kept.full = kept.bytes > kCabrilloLinesKept;
}

// The country file is read at the first lookup: a run without QSO lines
// never opens it. Read for the first piece, it is read before any QSO is
// judged.
void readCountryFileFirst(PassRun& st) {
  if (st.in.anyQsoLine && !st.out.country.loaded)
    readCountryFile(st.fs, st.in.countryFile, st.out.country);
}

// What the contester is told of a judged QSO of the joined log's line
// `line`: why it did not count (the line of the first of each cause), what
// it is warned of and its date; and the QSOs done shown.
void tellOfJudged(PassOutputs& out, Cause cause, const QsoNotes& notes, const PassStep& step,
                  std::uint64_t line) {
  noteJudged(out.causes, out.notes, cause, notes, step.noted, line);
  if (!notes.date) noteDate(out.dates, step.datePlace);
  showProgress(out.totals.rowsDone, " QSO's done.");
}

// The steps of a slice that need no other QSO before the judge: its lines
// cut out, each QSO decoded, its country found, its own rules checked, its
// Cabrillo line made.
void startPreparing(const PassRun& st, PassState& ps, PassPiece& piece) {
  const bool keepCabrillo = piece.keepCabrillo;
  if (keepCabrillo) giveCabrilloRooms(st.out.cabrillo, piece, ps.threads);
  const bool page = st.in.settings.page;
  startSlices(ps, piece, [&st, keepCabrillo, page](PassSlice& slice) {
    if (page) clearPageQsos(slice.page);
    slice.qsos.clear();
    slice.steps.clear();
    slice.keys.clear();
    slice.rowHeads.clear();
    slice.cabrillo.clear();
    slice.cabrilloUsed = 0;
    slice.lines = 0;
    forEachLineOf(slice.text, [&](std::string_view text) {
      const std::uint64_t lineOfSlice = slice.lines++;
      const ShortText line(text);
      if (!isQsoLine(line)) return;
      PassQso& p = slice.qsos.emplace_back();
      PassStep& step = slice.steps.emplace_back();
      p.line = static_cast<std::uint32_t>(text.data() - slice.text.data());
      p.lineLength = line.length;
      p.lineOfSlice = static_cast<std::uint32_t>(lineOfSlice);
      const QsoFields q = qsoOfLine(line, st.in.rules);
      p.country = countryRecordOf(st.out.country, q.callsign);
      const QsoJudging j =
          judgingOf(q, countryPrefixOf(st.out.country, p.country), st.in.settings.category);
      keepJudging(p, step, j, slice.keys, q);
      p.rowHead = static_cast<std::uint32_t>(slice.rowHeads.size());
      appendSummaryRowHead(slice.rowHeads, q);
      p.rowHeadLength = static_cast<std::uint16_t>(slice.rowHeads.size() - p.rowHead);
      if (keepCabrillo) keepCabrilloLine(slice, q, st.in.settings.myCall);
      // Its page record, found by its record in the country file in the slice
      // and the night; its verdict comes when it is reported.
      if (page)
        addDecodedQso(slice.page, q, step.band,
                      {countryPrefixOf(st.out.country, p.country).view(),
                       countryPlaceOf(st.out.country, p.country), p.country,
                       countryNameOf(st.out.country, p.country)});
    });
  });
}

// The judge's state after a QSO moved between bands, kept when the QSO is
// the night's latest by its day and time (the last judged of its minute).
void markLive(PassOutputs& out, const PassStep& step) {
  const std::uint64_t qso = out.moved++;
  if (!step.dateAndTime) return;
  const std::int32_t ofDay = step.now % 1440;
  const std::int64_t key = std::int64_t{step.datePlace} * 1440 + ofDay;
  LiveMark& m = out.live;
  if (m.any && key < m.key) return;
  // Nearly every QSO has the day of the one before.
  const std::int64_t day = m.any && key / 1440 == m.key / 1440 ? (m.minute - m.key % 1440) / 1440
                                                               : NightDates::daysOf(step.datePlace);
  m.any = true;
  m.key = key;
  m.minute = day * 1440 + ofDay;
  m.qso = qso;
  m.stamp = step.now;
  m.band = step.band;
  const RunTotals& t = out.totals;
  m.currentBand = static_cast<std::uint8_t>(t.lastBand);
  m.entryStamp = t.lastBand != 0 ? t.bandEntryStamp[t.lastBand - 1] : 0;
  m.bandChangesInHour = t.bandChangesInHour;
  m.period = periodOfHour(std::string_view(step.hour, step.hourLength));
}

// The QSOs' moves between bands, in their order; each QSO's place kept
// among its band's, so that each band's judge reads its own QSOs alone.
void moveSlices(PassRun& st, PassPiece& piece) {
  QsoFacts f;
  for (BandVerdicts& band : piece.verdicts)
    band.qsos.clear();
  for (std::size_t s = 0; s < piece.sliceCount; ++s) {
    PassSlice& slice = piece.slices[s];
    for (int band = 0; band <= kBands; ++band)
      slice.firstVerdicts[band] = piece.verdicts[band].qsos.size();
    for (std::size_t i = 0; i < slice.steps.size(); ++i) {
      PassStep& step = slice.steps[i];
      piece.verdicts[step.band].qsos.push_back(
          {static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(i)});
      f.band = step.band;
      f.now = step.now;
      f.hour = std::string_view(step.hour, step.hourLength);
      step.move = moveBand(f, st.out.totals);
      markLive(st.out, step);
    }
  }
}

// The QSOs a band's judge readies its look-ups for ahead of the one it
// judges (each band's judging of a 100,000-QSO log on all cores: some 10 %
// less time).
constexpr std::size_t kJudgedAhead = 8;

// Readies the look-ups of the `n` + kJudgedAhead-th QSO of `band`, and the
// QSO after it, as far as it is kept.
void prefetchJudged(const PassPiece& piece, const BandVerdicts& band, std::size_t n,
                    const CountedQsos& counted) {
  const PassPlace& at = band.qsos[n + kJudgedAhead];
  const PassSlice& slice = piece.slices[at.slice];
  const KeptKeys kept = keysOf(slice.qsos[at.qso], slice.keys);
  prefetchCounted(counted, kept.repeatKey, kept.regionKey);
  if (n + 2 * kJudgedAhead < band.qsos.size()) {
    const PassPlace& later = band.qsos[n + 2 * kJudgedAhead];
    const PassSlice& of = piece.slices[later.slice];
    prefetchLine(&of.qsos[later.qso]);
    prefetchLine(&of.steps[later.qso]);
    prefetchLine(of.keys.data() + of.qsos[later.qso].keys);
  }
}

// The verdicts, each band's QSOs in their order against the counted QSOs of
// that band, the bands apart (QSOs of no band among them).
void startJudging(PassRun& st, PassState& ps, PassPiece& piece) {
  // Before the pieces being prepared and reported: the next piece's judging
  // waits for this one's.
  startJob(
      ps.pool, piece.job, kBands + 1,
      [&st, &piece](std::size_t band) {
        QsoJudging j;
        BandVerdicts& ofBand = piece.verdicts[band];
        ofBand.list.clear();
        CountedQsos& counted = st.out.countedOfBand[band];
        for (std::size_t n = 0; n < ofBand.qsos.size(); ++n) {
          if (n + kJudgedAhead < ofBand.qsos.size()) prefetchJudged(piece, ofBand, n, counted);
          const PassPlace& at = ofBand.qsos[n];
          const PassSlice& slice = piece.slices[at.slice];
          const PassStep& step = slice.steps[at.qso];
          judgingKept(slice.qsos[at.qso], step, slice.keys, j);
          const Verdict v = verdictInOrder(j, step.move, counted);
          ofBand.list.push_back({v.qsoPoints, v.regionPoints, v.pointsSum, v.remark, v.cause});
        }
      },
      true);
}

// The verdict of `p` of a band, as `verdict` keeps it.
Verdict verdictKept(const PassQso& p, int band, const PassVerdict& verdict) {
  Verdict v;
  v.band = band;
  v.qsoPoints = verdict.qsoPoints;
  v.regionPoints = verdict.regionPoints;
  v.pointsSum = verdict.pointsSum;
  v.remark = verdict.remark;
  v.cause = verdict.cause;
  v.notes = p.notes;
  return v;
}

// The judged slices' summary rows, page records and counts, before the
// pieces being prepared: this thread waits for them first.
void startReporting(const PassRun& st, PassState& ps, PassPiece& piece) {
  const bool page = st.in.settings.page;
  startSlices(
      ps, piece,
      [&piece, page](PassSlice& slice) {
        slice.rows.clear();
        clearTally(slice.tally);
        std::size_t next[kBands + 1];
        std::copy(std::begin(slice.firstVerdicts), std::end(slice.firstVerdicts), next);
        for (std::size_t i = 0; i < slice.qsos.size(); ++i) {
          const PassQso& p = slice.qsos[i];
          const PassStep& step = slice.steps[i];
          const int band = step.band;
          const Verdict v = verdictKept(p, band, piece.verdicts[band].list[next[band]++]);
          slice.rows.append(std::string_view(slice.rowHeads).substr(p.rowHead, p.rowHeadLength));
          appendSummaryRowTail(slice.rows, v);
          if (page) setPageVerdict(slice.page, i, v);
          tallyJudged(slice.tally, {v, keysOf(p, slice.keys).workFileLine, p.lineOfSlice,
                                    step.noted, step.datePlace});
        }
      },
      true);
}

// The counts of the reported `slice` added to the pass's, in the order of
// the slices; "$" opened at the first QSO of a band and grown by the lines
// of its counted QSOs; the QSOs done shown, when it has any.
void countSlice(PassRun& st, PassState& ps, const PassSlice& slice) {
  addTally(st.out, slice.tally, ps.linesBefore);
  ps.linesBefore += slice.lines;
  if (slice.tally.totals.rowsDone != 0) showProgress(st.out.totals.rowsDone, " QSO's done.");
}

// The reported slices counted and handed to the summary file, the kept
// Cabrillo lines and the page in order.
void writeSlices(PassRun& st, PassState& ps, PassPiece& piece) {
  std::uint64_t qsos = 0;
  std::string_view rows[kPieceSlices];
  for (std::size_t s = 0; s < piece.sliceCount; ++s) {
    const PassSlice& slice = piece.slices[s];
    countSlice(st, ps, slice);
    rows[s] = slice.rows;
    if (st.in.settings.page) addPageQsos(st.out.night, slice.page);
    qsos += slice.qsos.size();
  }
  // The piece's rows in one write, as they lie in the slices.
  appendSummaryRowTexts(st.out.rows, std::span(rows, piece.sliceCount));
  if (piece.keepCabrillo) keepPieceLines(st.out.cabrillo, piece, qsos);
}

// The pieces before the `k`-th moved on by a step, once it is prepared: the
// one before it moved and judged, the one before that reported and counted
// slice by slice, the one before that counted and written. A step past the
// last piece moves on only the pieces there are.
void stepPieces(PassRun& st, PassState& ps, std::uint64_t k) {
  const auto has = [&](std::uint64_t back) { return k >= back && k - back < ps.received; };
  PassPiece& before = ps.pieces[(k - 1) % kPiecesInSteps];
  PassPiece& older = ps.pieces[(k - 2) % kPiecesInSteps];
  if (has(1)) {
    finishJob(ps.pool, before.job);
    moveSlices(st, before);
  }
  // A band's QSOs are judged piece after piece.
  if (has(2)) {
    finishJob(ps.pool, older.job);
    startReporting(st, ps, older);
  }
  // The judging before all else: it goes band by band on one thread each.
  if (has(1)) startJudging(st, ps, before);
  if (has(3)) {
    PassPiece& oldest = ps.pieces[(k - 3) % kPiecesInSteps];
    finishJob(ps.pool, oldest.job);
    writeSlices(st, ps, oldest);
  }
}

// The piece of the joined log `text`, whole lines: prepared on the helpers
// while the pieces before it are moved, judged, counted, reported and
// written (stepPieces).
void scorePiece(PassRun& st, PassState& ps, std::string& text) {
  readCountryFileFirst(st);
  // A joined log of one piece is done on this thread alone.
  if (!ps.started && text.size() >= kPieceBytes) {
    startWorkers(ps.pool, ps.threads);
    ps.started = true;
  }
  const std::uint64_t k = ps.received++;
  PassPiece& now = ps.pieces[k % kPiecesInSteps];
  // The piece's text is taken over, the one of the piece five before given
  // back for the next read.
  now.text.swap(text);
  cutIntoSlices(now, now.text);
  // The Cabrillo lines are kept of the first pieces only, until they fill
  // their room.
  now.keepCabrillo = !st.out.cabrillo.full;
  startPreparing(st, ps, now);
  if (k + 1 >= kPiecesPrepared) stepPieces(st, ps, k + 1 - kPiecesPrepared);
}

// The steps left after the last piece.
void finishPieces(PassRun& st, PassState& ps) {
  // The step after the last one taken; the last piece is written three
  // steps after its own.
  const std::uint64_t next = ps.received >= kPiecesPrepared ? ps.received + 1 - kPiecesPrepared : 0;
  for (std::uint64_t k = next; k < ps.received + 3; ++k)
    stepPieces(st, ps, k);
}

// The QSO `q` of the joined log's line `line` judged whole, as the judge
// composes its steps, and counted and reported at once: the pass on one
// thread, where nothing is gained by keeping a QSO between steps (a whole
// run of a 100,000-QSO log: some 15 % fewer instructions than the steps
// over slices on one thread, callgrind). Its rows, Cabrillo line and page
// record go to `slice`, where it is the `index`-th.
void scoreQsoAlone(PassRun& st, PassSlice& slice, const QsoFields& q, std::uint64_t line,
                   std::size_t index, bool keepCabrillo) {
  PassOutputs& out = st.out;
  const std::uint32_t record = countryRecordOf(out.country, q.callsign);
  const ShortText& prefix = countryPrefixOf(out.country, record);
  const QsoJudging j = judgingOf(q, prefix, st.in.settings.category);
  const Verdict v = judgeInOrder(j, out.totals, out.countedOfBand[j.facts.band]);
  PassStep step;
  keepStep(step, j, q);
  markLive(out, step);
  if (v.band != 0) openWorkFile(out.workFile);
  if (v.qsoPoints != 0) appendWorkFileLine(out.workFile, v.workFileLine.view());
  tellOfJudged(out, v.cause, j.notes, step, line);
  appendSummaryRowText(slice.rows, q, v);
  if (keepCabrillo) keepCabrilloLine(slice, q, st.in.settings.myCall);
  if (st.in.settings.page) {
    addDecodedQso(slice.page, q, j.facts.band,
                  {prefix.view(), countryPlaceOf(out.country, record), record,
                   countryNameOf(out.country, record)});
    setPageVerdict(slice.page, index, v);
  }
}

// The piece of the joined log `text`, whole lines, scored QSO by QSO on this
// thread; its rows, Cabrillo lines and page records handed on as the
// pieces' are.
void scorePieceAlone(PassRun& st, PassState& ps, const std::string& text) {
  readCountryFileFirst(st);
  // The piece as one slice.
  PassPiece& piece = ps.pieces[0];
  piece.sliceCount = 1;
  PassSlice& slice = piece.slices[0];
  slice.text = text;
  slice.rows.clear();
  if (st.in.settings.page) clearPageQsos(slice.page);
  piece.keepCabrillo = !st.out.cabrillo.full;
  const bool keepCabrillo = piece.keepCabrillo;
  if (keepCabrillo) giveCabrilloRooms(st.out.cabrillo, piece, 1);
  slice.cabrilloUsed = 0;
  std::uint64_t qsos = 0;
  forEachLineOf(text, [&](std::string_view lineText) {
    const std::uint64_t line = ++ps.linesBefore;
    const ShortText text(lineText);
    if (!isQsoLine(text)) return;
    scoreQsoAlone(st, slice, qsoOfLine(text, st.in.rules), line, qsos++, keepCabrillo);
  });
  appendSummaryRows(st.out.rows, slice.rows);
  if (st.in.settings.page) addPageQsos(st.out.night, slice.page);
  if (keepCabrillo) keepPieceLines(st.out.cabrillo, piece, qsos);
}

}  // namespace

unsigned threadsAsked(unsigned asked) {
  if (asked != 0) return asked;
  const std::optional<std::string> setting = sys::environmentValue("QUORVANT_THREADS");
  if (setting && allDigits(*setting) && setting->size() <= 4)
    return static_cast<unsigned>(std::stoul(*setting));
  return 0;
}

unsigned passThreads(unsigned asked) {
  const unsigned threads = threadsAsked(asked);
  return std::clamp(threads == 0 ? coresOfMachine() : threads, 1u, kMostPassThreads);
}

void runScoringPass(const FileSystem& fs, const PassInputs& in, PassOutputs& out, LineFile& input) {
  PassRun st{fs, in, out};
  const auto pass = std::make_unique<PassState>();
  pass->threads = in.threads;
  if (in.threads <= 1) {
    forEachOwnPieceOfLines(input, kPieceBytes,
                           [&](std::string& piece) { scorePieceAlone(st, *pass, piece); });
  } else {
    forEachOwnPieceOfLines(input, kPieceBytes,
                           [&](std::string& piece) { scorePiece(st, *pass, piece); });
    finishPieces(st, *pass);
  }
  closeWorkFile(out.workFile);
  closeSummaryRows(out.rows);
  finishProgress();
}

}  // namespace qv
