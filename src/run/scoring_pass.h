// The scoring pass: the joined log read in pieces, each QSO decoded, looked
// up, judged and reported, into the pass's sinks: the judged QSOs' summary
// rows, the counted QSOs of "$", the Cabrillo lines, the page's QSOs and what
// the contester is warned of.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "base/line_file.h"
#include "base/parallel.h"
#include "base/path_name.h"
#include "base/system.h"
#include "contest/bands.h"
#include "contest/calendar.h"
#include "country/country.h"
#include "decode/dispatch.h"
#include "reports/page.h"
#include "reports/summary.h"
#include "scoring/counted_qsos.h"
#include "scoring/judge.h"
#include "scoring/run_totals.h"
#include "scoring/work_file.h"
#include "settings/settings.h"

namespace qv {

// How often a kind of QSO the contester is warned of came up, and the line
// of the joined log of its first one (from 1).
struct Noted {
  std::uint32_t count = 0;
  std::uint64_t firstLine = 0;
};
// The kinds in the order of their warnings, with the start of each.
enum NoteKind { kDateNote, kTimeNote, kModeNote, kBandNote, kSentNumberNote, kNoteKinds };
constexpr const char* kNoteTexts[kNoteKinds] = {
    "Date not of the form dd-Mon-yy", "Time not of the form hh:mm", "Mode other than CW and PH",
    "Band other than 160 m and 80 m", "No sent number"};

// The dates of the judged QSOs, each "20yy-mm-dd" of a month 01-12 and a day
// 01-31 by its place.
struct NightDates {
  static constexpr int kPlaces = 100 * 12 * 31;
  std::bitset<kPlaces> seen;
  std::uint32_t last = kPlaces;  // the place of the date seen last
  static int placeOf(const char* date) {
    const auto two = [&](int at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); };
    return two(2) * 372 + (two(5) - 1) * 31 + (two(8) - 1);
  }
  // Days from 1970-01-01 of the date of `place`.
  static std::int64_t daysOf(int place) {
    return daysFromCivil(2000 + place / 372, place % 372 / 31 + 1, place % 31 + 1);
  }
  static std::string dateOf(int place) {
    const int parts[3] = {place / 372, place % 372 / 31 + 1, place % 31 + 1};
    std::string text = "20";
    for (int i = 0; i < 3; ++i) {
      if (i > 0) text += '-';
      text += static_cast<char>('0' + parts[i] / 10);
      text += static_cast<char>('0' + parts[i] % 10);
    }
    return text;
  }
};

// What the pass is given.
struct PassInputs {
  const Settings& settings;
  const LineRules& rules;  // how the joined log's lines are cut
  // The country file, read before the first QSO is judged when any log has
  // a QSO line (a run without one never opens it).
  PathName countryFile;
  bool anyQsoLine = false;
  unsigned threads = 1;
};

// The Cabrillo log's QSO lines made in the pass, until they fill their room;
// the lines of the QSOs after them are made from the joined log again. Each
// slice's lines are written straight into a room of its own in the pass's
// blocks, which are made on this thread as one piece after another is
// begun: the helpers take no new memory for them. What a room cannot hold
// (QSO lines far shorter than their Cabrillo lines) is spilled to a text of
// its own. The blocks of a pass on many threads are of small pages, which
// the helpers clear as they first write them, each its own; one thread's
// come from the heap, large pages where the system gives them.
struct CabrilloLines {
  std::vector<std::unique_ptr<char[]>> blocks;
  std::vector<sys::SmallPages> smallBlocks;
  char* block = nullptr;                     // the last one
  std::size_t blockSize = 0, blockUsed = 0;  // of the last block
  std::vector<std::string_view> lines;       // in their order
  std::vector<std::unique_ptr<std::string>> spilled;
  std::size_t bytes = 0;
  std::uint64_t kept = 0;  // the QSOs whose lines they are
  bool full = false;
};
// The most bytes of Cabrillo lines kept from the scoring pass (some 300,000 QSOs).
inline constexpr std::size_t kCabrilloLinesKept = 24u << 20;

// What the pass makes.
struct PassOutputs {
  PassOutputs(const FileSystem& fs, const PathName& workFileName)
      : workFile(fs, workFileName), rows(fs) {}
  // What this thread writes QSO by QSO and what the pass's helpers read QSO
  // by QSO on lines of memory of their own: a line that one core writes is
  // taken from the caches of all others that read it.
  alignas(kCacheLine) RunTotals totals;
  alignas(kCacheLine) CountryTable country;
  WorkFile workFile;                      // "$": the counted QSOs, its `made` set by the caller
  CountedQsos countedOfBand[kBands + 1];  // by BandIndex; none of no band
  SummaryRows rows;                       // the judged QSOs' rows, its `name` set by the caller
  Noted notes[kNoteKinds];
  Noted causes[kCauses];  // by Cause: the QSOs that did not count, and why
  NightDates dates;
  // The page's QSOs, when it is asked for.
  PageNight night;
  // Where the judge stands after the night's latest QSO, and the QSOs moved
  // between bands so far.
  LiveMark live;
  std::uint64_t moved = 0;
  CabrilloLines cabrillo;
};

// The threads the caller asked for, or else those QUORVANT_THREADS (a number
// from 1 on) sets; 0 for neither.
unsigned threadsAsked(unsigned asked);

// The threads of the pass: as asked (threadsAsked), else one for each core,
// at most 8 (more find too little to share in a piece).
unsigned passThreads(unsigned asked);

// The scoring pass over the joined log open for reading in `input`, on
// `in.threads` threads: every QSO judged in order, its summary row appended
// to `out.rows`, a counted one to `out.workFile`, the progress shown; the
// same bytes whatever the threads. The work file and the summary rows are
// closed at its end.
void runScoringPass(const FileSystem& fs, const PassInputs& in, PassOutputs& out, LineFile& input);

}  // namespace qv
