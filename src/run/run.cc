#include "run/run.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "base/ascii.h"
#include "base/interrupt.h"
#include "base/parallel.h"
#include "base/refusals.h"
#include "base/stops.h"
#include "base/system.h"
#include "built_sources.h"
#include "check/check.h"
#include "contest/calendar.h"
#include "contest/field_model.h"
#include "country/country.h"
#include "decode/dispatch.h"
#include "join/join.h"
#include "reports/cabrillo.h"
#include "reports/page.h"
#include "reports/report_names.h"
#include "reports/summary.h"
#include "scoring/judge.h"
#include "scoring/minute_stamp.h"
#include "scoring/run_totals.h"
#include "scoring/work_file.h"
#include "settings/settings.h"

namespace qv {

namespace {

// One line that fits an 80-column screen.
constexpr const char* kBanner =
    "QUORVANT " QUORVANT_VERSION " - 160/80 m contest Cabrillo converter (c) 2026 QUORVANT authors";
constexpr const char* kVersion = "QUORVANT " QUORVANT_VERSION "\n";
constexpr const char* kHelp =
    "USAGE: QUORVANT <FILENAME> [<FILENAME> ...]\n"
    "\n"
    "Scores the logs of the 160 m and 80 m contest and writes CALL.sum and CALL.cbr\n"
    "into the current folder, which holds QUORVANT.INI and CTY.DAT.\n"
    "\n"
    "  --help, -h   show this text\n"
    "  --version    show the version\n";

// The files of a run in the current folder: the two it must find, the two it
// opens them by, and its work files.
constexpr const char* kCountryFile = "CTY.DAT";
constexpr const char* kSettingsFile = "QUORVANT.INI";
constexpr const char* kCountryFileOpened = "cty.dat";
constexpr const char* kSettingsFileOpened = "quorvant.ini";
constexpr const char* kCombinedLog = "common.log";
constexpr const char* kWorkFile = "$";
// The most bytes of Cabrillo lines kept from the scoring pass (some 300,000 QSOs).
constexpr std::size_t kCabrilloLinesKept = 24u << 20;
constexpr const char* kWhereLookedFor =
    "It is looked for in the current folder, then in the folders of PATH.";

// The work files this run made, by the files they are, so that a stop erases
// them and nothing else.
struct MadeWorkFiles {
  FileIdentity combinedLog;
  FileIdentity workFile;
};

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

// Everything one run keeps, from the command line to the open reports.
struct RunState {
  explicit RunState(const FileSystem& files)
      : fs(files), workFile(fs, kWorkFile), rows(fs), output(fs), input(fs) {}
  const FileSystem& fs;
  CommandLine words;
  Settings settings;
  ShortText mask;   // the run's mask
  LineRules rules;  // how the lines are cut, made once from the settings and the run's mask
  PathName summaryName, cabrilloName, pageName;
  // What this thread writes QSO by QSO and what the pass's helpers read QSO
  // by QSO on lines of memory of their own: a line that one core writes is
  // taken from the caches of all others that read it.
  alignas(kCacheLine) RunTotals totals;
  alignas(kCacheLine) CountryTable country;
  WorkFile workFile;
  CountedQsos countedOfBand[kBands + 1];  // by BandIndex; none of no band
  SummaryRows rows;
  LineFile output;
  LineFile input;
  MadeWorkFiles made;
  std::vector<JoinedLog> logs;  // one per log of the command line
  bool anyQsoLine = false;      // in any of them
  Noted notes[kNoteKinds];
  NightDates dates;
  // The station page's QSOs, when it is asked for; whether its file is
  // begun and not yet whole.
  PageNight night;
  bool pageUnfinished = false;
  FileIdentity pageMade;  // the file the page is written into
  // The Cabrillo log's QSO lines, made in the scoring pass: the slices' own
  // texts, taken over as they come rather than copied into one (a whole run
  // of a 100,000-QSO log: its thread some 7 ms sooner done).
  std::vector<std::string> cabrilloLines;
  std::size_t cabrilloBytes = 0;
  std::uint64_t cabrilloLinesKept = 0;
  bool cabrilloLinesFull = false;
  // The committee's check.
  unsigned threads = 0;
  CheckMade checkMade;
};

[[noreturn]] void showUsage() {
  consoleWriteLine("USAGE: QUORVANT <FILENAME>");
  consoleWriteLine("");
  consoleWriteLine("FILENAME: The name of your log file");
  stopRun(kExitRefused);
}

// Ends the run with exit code 1 when the callsign is empty or begins with a blank.
void checkCallsign(const ShortText& callsign) {
  if (!callsign.empty() && callsign.at(1) != ' ') return;
  consoleWriteLine("Please check your call in INI file!");
  consoleWriteLine("QUORVANT.INI needs a line mycall=YOURCALL.");
  stopRun(kExitRefused);
}

// Refuses, with exit code 1, a file the run reads (each log, then the settings
// and the country file) that is, or would become, a file the run writes.
void checkReadFilesNotWritten(const RunState& st, NameCache& names) {
  struct Written {
    PathName name;
    FileIdentity file;
  };
  Written all[] = {
      {kCombinedLog, {}},    {kWorkFile, {}},   {st.summaryName, {}},
      {st.cabrilloName, {}}, {st.pageName, {}},
  };
  // The page is one of them only when it is asked for.
  const std::span<Written> written(all, st.settings.page ? 5 : 4);
  std::uint16_t error = 0;
  for (Written& w : written) {
    w.file = identityOf(st.fs, w.name, error, &names);
    checkFolderRead(error);
  }
  const FileIdentity here = identityOf(st.fs, ".", error);
  checkFolderRead(error);
  // A file read is one the run writes when both are one file on disk, or when
  // no file of its name exists yet and the name is one the run creates here.
  auto isWritten = [&](const PathName& read) {
    const FileIdentity file = identityOf(st.fs, read, error, &names);
    checkFolderRead(error);
    if (file.exists) {
      for (const Written& w : written) {
        if (sameFile(file, w.file)) return true;
      }
      return false;
    }
    const CreatedAt at = whereCreated(st.fs, read, error, &names);
    checkFolderRead(error);
    if (!at.found || !sameFile(at.folder, here)) return false;
    for (const Written& w : written) {
      if (sameNameCaseBlind(at.lastPart.view(), w.name.view())) return true;
    }
    return false;
  };
  for (int i = 1; i <= st.words.count; ++i) {
    actOnInterrupt();
    if (isWritten(PathName(argWord(st.words, i)))) refuseOverwrite(argWord(st.words, i));
  }
  if (isWritten(PathName(kSettingsFileOpened))) refuseOverwrite(kSettingsFile);
  if (isWritten(PathName(kCountryFileOpened))) refuseOverwrite(kCountryFile);
}

// Refuses, with exit code 1, a run that finds an entry by the name of a work
// file: it is not the run's own.
void checkWorkFilesAbsent(const FileSystem& fs, NameCache& names) {
  // Whatever is there by these names is somebody else's: a file, a folder, a link.
  for (const char* name : {kCombinedLog, kWorkFile}) {
    std::uint16_t error = 0;
    const bool there = entryExists(fs, name, error, &names);
    checkFolderRead(error);
    if (there) refuseOverwrite(name);
  }
}

void createWorkFile(RunState& st) {
  bindName(st.output, kWorkFile);
  createNew(st.output, st.made.workFile);
  closeFile(st.output);
}

// Opens the joined log (the file `made`) for reading through `input`.
void openJoinedLog(LineFile& input, const FileIdentity& made) {
  bindName(input, kCombinedLog);
  expectFile(input, made);
  openRead(input);
}

// Counts what the contester is warned of in a QSO of the joined log's line `line`.
void noteQso(Noted (&notes)[kNoteKinds], const QsoNotes& n, std::uint64_t line) {
  // Most QSOs have nothing to be told of: all their flags at once.
  std::uint64_t flags = 0;
  static_assert(sizeof n <= sizeof flags);
  std::memcpy(&flags, &n, sizeof n);
  if (flags == 0) return;
  const bool kinds[kNoteKinds] = {n.date, n.time, n.mode, n.band, n.sentNumber};
  for (int k = 0; k < kNoteKinds; ++k) {
    if (!kinds[k]) continue;
    if (notes[k].count++ == 0) notes[k].firstLine = line;
  }
}

// Counts the date of a judged QSO by its place; nearly every QSO has the
// date of the one before.
inline void noteDate(NightDates& dates, std::uint16_t place) {
  if (place == dates.last) return;
  dates.last = place;
  dates.seen.set(place);
}

// The scoring pass takes the joined log in pieces of whole lines, each cut
// into slices. What a QSO needs no other QSO for (its line cut out, its
// decoding, its country, the rules of its own, its summary row, Cabrillo line
// and page record) is done slice by slice on many threads. The judging that
// goes QSO by QSO is done in two steps: the moves between bands on this
// thread, then the questions to the counted QSOs band by band on many (a
// QSO can only match counted QSOs of its own band). Every file operation is
// done on this thread in the order of the QSOs. The reports are the same
// bytes whatever the threads. A QSO is kept small between the steps (where its line is, a
// few numbers, its keys): its fields are decoded again where they are needed.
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
  bool noted = false;  // any of its notes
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
  std::string cabrillo;  // its Cabrillo lines, while they are kept
  PageNight page;        // its QSOs as the page keeps them, when asked for
};

// The verdicts of a band's QSOs of a piece, in their order: each band's
// helper writes lines of memory of its own.
struct PassVerdict {
  std::uint8_t qsoPoints = 0, regionPoints = 0, pointsSum = 0;
  Remark remark = Remark::None;
};
struct alignas(kCacheLine) BandVerdicts {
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

// The pass keeps four pieces in its steps at once: while this thread moves
// one between bands and counts the one before, the helpers prepare the next,
// judge the one before by band and report the one before that.
constexpr std::uint64_t kPiecesInSteps = 4;
struct PassState {
  PassPiece pieces[kPiecesInSteps];
  alignas(kCacheLine) std::uint64_t received = 0;  // the pieces handed to the pass
  std::uint64_t linesBefore = 0;  // the joined log's lines before the piece judged next
  unsigned threads = 1;
  bool started = false;  // the pool's helpers
  // Last, so that its helpers end before the pieces they work on go.
  alignas(kCacheLine) WorkerPool pool;
};

// The threads the caller asked for, or else those QUORVANT_THREADS (a number
// from 1 on) sets; 0 for neither.
unsigned threadsAsked(unsigned asked) {
  if (asked != 0) return asked;
  const std::optional<std::string> setting = sys::environmentValue("QUORVANT_THREADS");
  if (setting && allDigits(*setting) && setting->size() <= 4)
    return static_cast<unsigned>(std::stoul(*setting));
  return 0;
}

// The threads of the pass: as asked (threadsAsked), else one for each core,
// at most kMostPassThreads.
unsigned passThreads(unsigned asked) {
  const unsigned threads = threadsAsked(asked);
  return std::clamp(threads == 0 ? coresOfMachine() : threads, 1u, kMostPassThreads);
}

// Starts the job of `work(slice)` for each slice of `piece`.
template <typename Work>
void startSlices(PassState& ps, PassPiece& piece, Work&& work) {
  startJob(ps.pool, piece.job, piece.sliceCount,
           [&piece, work](std::size_t s) { work(piece.slices[s]); });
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

// The QSO of the slice's QSO `p`, decoded from its line.
QsoFields qsoOf(const RunState& st, const PassSlice& slice, const PassQso& p) {
  const ShortText line(slice.text.substr(p.line, p.lineLength));
  return qsoOfLine(line, st.rules);
}

// What of the QSO's judging needs no other QSO, kept in `p`, `step` and the
// slice's keys.
void keepJudging(PassQso& p, PassStep& step, const QsoJudging& j, std::string& keys,
                 const QsoFields& q) {
  step.now = j.facts.now;
  step.band = static_cast<std::uint8_t>(j.facts.band);
  // Its hour as it is: two characters, or fewer of a short date and time.
  step.hourLength = static_cast<std::uint8_t>(std::min<std::size_t>(2, j.facts.hour.size()));
  for (std::size_t i = 0; i < step.hourLength; ++i)
    step.hour[i] = j.facts.hour[i];
  const QsoNotes& n = j.notes;
  step.noted = n.date || n.time || n.mode || n.band || n.sentNumber;
  if (!n.date) step.datePlace = static_cast<std::uint16_t>(NightDates::placeOf(q.date.chars));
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

// The judging kept in `p` and `step`, as verdictInOrder() takes it.
void judgingKept(const PassQso& p, const PassStep& step, std::string_view keys, QsoJudging& j) {
  j.facts.now = step.now;
  j.facts.band = step.band;
  j.checks = p.checks;
  j.notes = p.notes;
  keys = keys.substr(p.keys);
  j.keys.repeatKey.assign(keys.substr(0, p.repeatLength));
  j.keys.regionKey.assign(keys.substr(p.repeatLength, p.regionLength));
  j.workFileLine.assign(keys.substr(p.repeatLength + p.regionLength, p.workLineLength));
}

// The steps of a slice that need no other QSO before the judge: its lines
// cut out, each QSO decoded, its country found, its own rules checked, its
// Cabrillo line made.
void startPreparing(const RunState& st, PassState& ps, PassPiece& piece) {
  const bool keepCabrillo = piece.keepCabrillo;
  startSlices(ps, piece, [&st, keepCabrillo](PassSlice& slice) {
    slice.qsos.clear();
    slice.steps.clear();
    slice.keys.clear();
    slice.rowHeads.clear();
    slice.cabrillo.clear();
    // A Cabrillo line is not twice as long as the QSO's line.
    if (keepCabrillo) slice.cabrillo.reserve(2 * slice.text.size());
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
      const QsoFields q = qsoOfLine(line, st.rules);
      p.country = countryRecordOf(st.country, q.callsign);
      const QsoJudging j =
          judgingOf(q, countryPrefixOf(st.country, p.country), st.settings.category);
      keepJudging(p, step, j, slice.keys, q);
      p.rowHead = static_cast<std::uint32_t>(slice.rowHeads.size());
      appendSummaryRowHead(slice.rowHeads, q);
      p.rowHeadLength = static_cast<std::uint16_t>(slice.rowHeads.size() - p.rowHead);
      if (keepCabrillo) appendQsoLine(slice.cabrillo, q, st.settings.myCall);
    });
  });
}

// The QSOs' moves between bands, in their order.
void moveSlices(RunState& st, PassPiece& piece) {
  QsoFacts f;
  for (std::size_t s = 0; s < piece.sliceCount; ++s) {
    for (PassStep& step : piece.slices[s].steps) {
      f.band = step.band;
      f.now = step.now;
      f.hour = std::string_view(step.hour, step.hourLength);
      step.move = moveBand(f, st.totals);
    }
  }
}

// The verdicts, each band's QSOs in their order against the counted QSOs of
// that band, the bands apart (QSOs of no band among them).
void startJudging(RunState& st, PassState& ps, PassPiece& piece) {
  // Before the pieces being prepared and reported: the next piece's judging
  // waits for this one's.
  startJob(
      ps.pool, piece.job, kBands + 1,
      [&st, &piece](std::size_t band) {
        QsoJudging j;
        std::vector<PassVerdict>& verdicts = piece.verdicts[band].list;
        verdicts.clear();
        for (std::size_t s = 0; s < piece.sliceCount; ++s) {
          const PassSlice& slice = piece.slices[s];
          for (std::size_t i = 0; i < slice.steps.size(); ++i) {
            const PassStep& step = slice.steps[i];
            if (step.band != band) continue;
            judgingKept(slice.qsos[i], step, slice.keys, j);
            const Verdict v = verdictInOrder(j, step.move, st.countedOfBand[band]);
            verdicts.push_back({v.qsoPoints, v.regionPoints, v.pointsSum, v.remark});
          }
        }
      },
      true);
}

// The judged QSOs in the totals, with what the contester is told of and
// "$", which is opened at the first QSO of a band and grows by each counted
// one.
void countSlices(RunState& st, PassState& ps, PassPiece& piece) {
  Verdict v;
  std::size_t next[kBands + 1] = {};  // each band's next verdict
  for (std::size_t s = 0; s < piece.sliceCount; ++s) {
    PassSlice& slice = piece.slices[s];
    std::copy(std::begin(next), std::end(next), slice.firstVerdicts);
    for (std::size_t i = 0; i < slice.steps.size(); ++i) {
      const PassStep& step = slice.steps[i];
      const PassVerdict& verdict = piece.verdicts[step.band].list[next[step.band]++];
      v.band = step.band;
      v.qsoPoints = verdict.qsoPoints;
      v.regionPoints = verdict.regionPoints;
      v.pointsSum = verdict.pointsSum;
      countInTotals(v, st.totals);
      if (v.band != 0) openWorkFile(st.workFile);
      // The rest of the QSO only for a counted or noted one.
      if (v.qsoPoints != 0) {
        const PassQso& p = slice.qsos[i];
        const std::size_t at = p.keys + p.repeatLength + p.regionLength;
        appendWorkFileLine(st.workFile, std::string_view(slice.keys).substr(at, p.workLineLength));
      }
      if (step.noted) {
        const PassQso& p = slice.qsos[i];
        noteQso(st.notes, p.notes, ps.linesBefore + p.lineOfSlice + 1);
        if (!p.notes.date) noteDate(st.dates, step.datePlace);
      } else {
        noteDate(st.dates, step.datePlace);
      }
      showProgress(st.totals.rowsDone, " QSO's done.");
    }
    ps.linesBefore += slice.lines;
  }
}

// The verdict of `p` of a band, as `verdict` keeps it.
Verdict verdictKept(const PassQso& p, int band, const PassVerdict& verdict) {
  Verdict v;
  v.band = band;
  v.qsoPoints = verdict.qsoPoints;
  v.regionPoints = verdict.regionPoints;
  v.pointsSum = verdict.pointsSum;
  v.remark = verdict.remark;
  v.notes = p.notes;
  return v;
}

// The judged slices' summary rows and page records.
void startReporting(const RunState& st, PassState& ps, PassPiece& piece) {
  const bool page = st.settings.page;
  startSlices(ps, piece, [&st, &piece, page](PassSlice& slice) {
    slice.rows.clear();
    if (page) clearPageQsos(slice.page);
    std::size_t next[kBands + 1];
    std::copy(std::begin(slice.firstVerdicts), std::end(slice.firstVerdicts), next);
    for (std::size_t i = 0; i < slice.qsos.size(); ++i) {
      const PassQso& p = slice.qsos[i];
      const int band = slice.steps[i].band;
      const Verdict v = verdictKept(p, band, piece.verdicts[band].list[next[band]++]);
      slice.rows.append(std::string_view(slice.rowHeads).substr(p.rowHead, p.rowHeadLength));
      appendSummaryRowTail(slice.rows, v);
      // Found by its record in the country file, in the slice and the night.
      if (page)
        addJudgedQso(slice.page, qsoOf(st, slice, p), v,
                     {countryPrefixOf(st.country, p.country).view(),
                      countryPlaceOf(st.country, p.country), p.country});
    }
  });
}

// The reported slices handed to the summary file, the kept Cabrillo lines
// and the page in order.
void writeSlices(RunState& st, PassPiece& piece) {
  std::size_t qsos = 0;
  for (std::size_t s = 0; s < piece.sliceCount; ++s) {
    PassSlice& slice = piece.slices[s];
    appendSummaryRows(st.rows, slice.rows);
    if (piece.keepCabrillo) {
      st.cabrilloBytes += slice.cabrillo.size();
      st.cabrilloLines.push_back(std::move(slice.cabrillo));
      slice.cabrillo = std::string();
    }
    if (st.settings.page) addPageQsos(st.night, slice.page);
    qsos += slice.qsos.size();
  }
  if (piece.keepCabrillo) {
    st.cabrilloLinesKept += qsos;
    st.cabrilloLinesFull = st.cabrilloBytes > kCabrilloLinesKept;
  }
}

// The pieces before the `k`-th moved on by a step, once it is begun: the
// one before it moved and judged, the one before that counted and
// reported, the one before that written. A step past the last piece moves
// on only the pieces there are.
void stepPieces(RunState& st, PassState& ps, std::uint64_t k) {
  const auto has = [&](std::uint64_t back) { return k >= back && k - back < ps.received; };
  PassPiece& before = ps.pieces[(k - 1) % kPiecesInSteps];
  PassPiece& older = ps.pieces[(k - 2) % kPiecesInSteps];
  if (has(1)) {
    finishJob(ps.pool, before.job);
    moveSlices(st, before);
  }
  // A band's QSOs are judged piece after piece.
  if (has(2)) finishJob(ps.pool, older.job);
  if (has(1)) startJudging(st, ps, before);
  if (has(2)) {
    countSlices(st, ps, older);
    startReporting(st, ps, older);
  }
  if (has(3)) {
    PassPiece& oldest = ps.pieces[(k - 3) % kPiecesInSteps];
    finishJob(ps.pool, oldest.job);
    writeSlices(st, oldest);
  }
}

// The piece of the joined log `text`, whole lines: prepared on the helpers
// while the pieces before it are moved, judged, counted, reported and
// written (stepPieces).
void scorePiece(RunState& st, PassState& ps, std::string& text) {
  // The country file is read at the first lookup: a run without QSO lines
  // never opens it. Read for the first piece, it is read before any QSO is
  // judged.
  if (st.anyQsoLine && !st.country.loaded) readCountryFile(st.fs, kCountryFileOpened, st.country);
  // A joined log of one piece is done on this thread alone.
  if (!ps.started && text.size() >= kPieceBytes) {
    startWorkers(ps.pool, ps.threads);
    ps.started = true;
  }
  const std::uint64_t k = ps.received++;
  PassPiece& now = ps.pieces[k % kPiecesInSteps];
  // The piece's text is taken over, the one of the piece four before given
  // back for the next read.
  now.text.swap(text);
  cutIntoSlices(now, now.text);
  // The Cabrillo lines are kept of the first pieces only, until they fill
  // their room.
  now.keepCabrillo = !st.cabrilloLinesFull;
  startPreparing(st, ps, now);
  stepPieces(st, ps, k);
}

// The steps left after the last piece.
void finishPieces(RunState& st, PassState& ps) {
  for (std::uint64_t k = ps.received; k < ps.received + kPiecesInSteps - 1; ++k)
    stepPieces(st, ps, k);
}

// Every QSO judged: its country looked up, its summary row written and the
// count shown.
void runScoringPass(RunState& st) {
  st.workFile.made = st.made.workFile;
  st.rows.name = st.summaryName;
  const auto pass = std::make_unique<PassState>();
  pass->threads = passThreads(st.threads);
  openJoinedLog(st.input, st.made.combinedLog);
  forEachOwnPieceOfLines(st.input, kPieceBytes,
                         [&](std::string& piece) { scorePiece(st, *pass, piece); });
  finishPieces(st, *pass);
  closeWorkFile(st.workFile);
  closeSummaryRows(st.rows);
  finishProgress();
}

// The Cabrillo log: its header, a pass over the joined log that writes the QSO
// lines, and its last line.
void writeCabrilloLog(RunState& st) {
  writeCabrilloHeader(st.output, st.cabrilloName, st.settings, st.totals.score);
  for (const std::string& lines : st.cabrilloLines)
    writeText(st.output, std::string_view(lines));
  if (st.cabrilloLinesFull) {
    // The QSOs past those the scoring pass kept the lines of, from the joined log.
    std::uint64_t qsos = 0;
    openJoinedLog(st.input, st.made.combinedLog);
    forEachLine(st.input, [&](const ShortText& line) {
      dispatchLine(line, st.rules, [&](const QsoFields& q) {
        if (++qsos > st.cabrilloLinesKept) writeQsoLine(st.output, q, st.settings.myCall);
      });
    });
  }
  writeCabrilloTrailer(st.output);
}

// The station page, after the Cabrillo log; a run that stops while it is
// written erases it.
void writePage(RunState& st) {
  st.night.station = std::string(withoutTrailingBlanks(st.settings.myCall.view()));
  st.night.category = st.settings.category.str();
  st.night.contest = st.settings.contest.str();
  st.night.totals = st.totals;
  // The map is drawn around the station's own country.
  if (st.country.loaded) {
    const ShortText myCall(withoutTrailingBlanks(st.settings.myCall.view()));
    st.night.home = countryPlaceOf(st.country, countryRecordOf(st.country, myCall));
  }
  bindName(st.output, st.pageName);
  st.pageUnfinished = true;
  openWrite(st.output);
  st.pageMade = identityOfOpen(st.output);
  writePageOf(
      st.night, [&st](std::string_view piece) { writeText(st.output, piece); },
      passThreads(st.threads));
  closeFile(st.output);
  st.pageUnfinished = false;
}

// A console line of the pieces, each written whole.
void consoleLineOf(std::initializer_list<std::string_view> pieces) {
  consoleStartLine();
  for (const std::string_view piece : pieces)
    consoleWrite(piece);
  consoleWriteLine("");
}

// What the join found of the log of command-line word `i` (from 1).
const JoinedLog& logOf(const RunState& st, int i) {
  return st.logs[static_cast<std::size_t>(i - 1)];
}

// The warnings of each log given: without QSO lines, with QSOs not read, with
// fields longer than their columns.
void writeLogWarnings(const RunState& st) {
  for (int i = 1; i <= st.words.count; ++i) {
    if (!logOf(st, i).anyQsoLine) consoleLineOf({"No QSO lines in ", argWord(st.words, i), "."});
  }
  for (int i = 1; i <= st.words.count; ++i) {
    const JoinedLog& log = logOf(st, i);
    if (log.notJoined == 0) continue;
    consoleLineOf({std::to_string(log.notJoined), " QSO's of ", argWord(st.words, i),
                   " not read (another band or no callsign), the first QSO ",
                   std::to_string(log.firstNotJoined), "."});
  }
  for (int i = 1; i <= st.words.count; ++i) {
    const JoinedLog& log = logOf(st, i);
    if (log.cut == 0) continue;
    consoleLineOf({"Field longer than its columns in ", std::to_string(log.cut),
                   " QSO's, the first in QSO ", std::to_string(log.firstCut), " of ",
                   argWord(st.words, i), "."});
  }
}

// The fields the run's mask has no columns for, when there are any.
void writeMaskWarning(const RunState& st) {
  bool missing[9] = {};
  bool anyMissing = false;
  for (int digit = 1; digit <= 9; ++digit) {
    missing[digit - 1] =
        st.mask.view().find(static_cast<char>('0' + digit)) == std::string_view::npos;
    anyMissing = anyMissing || missing[digit - 1];
  }
  if (!anyMissing) return;
  consoleStartLine();
  consoleWrite("The mask has no columns for ");
  const char* separator = "";
  for (int digit = 1; digit <= 9; ++digit) {
    if (!missing[digit - 1]) continue;
    consoleWrite(separator);
    consoleWrite(kFieldModel[digit].name);
    separator = ", ";
  }
  consoleWriteLine(".");
}

// The judge's notes, each with the place of its first QSO: the log and the
// line in it of the joined log's line.
void writeNotes(const RunState& st) {
  for (int k = 0; k < kNoteKinds; ++k) {
    const Noted& n = st.notes[k];
    if (n.count == 0) continue;
    std::uint64_t line = n.firstLine;
    int log = 1;
    while (log < st.words.count && line > logOf(st, log).lines) {
      line -= logOf(st, log).lines;
      ++log;
    }
    // A DOS log's line, or the QSO of an ADIF or Cabrillo log as its file
    // numbers them.
    const bool dos = logOf(st, log).form == LogForm::Dos;
    consoleLineOf({kNoteTexts[k], " in ", std::to_string(n.count),
                   dos ? " QSO's, the first in line " : " QSO's, the first in QSO ",
                   std::to_string(dos ? line : qsoNumberOf(logOf(st, log), line)), " of ",
                   argWord(st.words, log), "."});
  }
}

// The warnings of a complete run, one console line each, in their order: the
// logs that gave no QSO line, the QSOs of ADIF and Cabrillo logs not read or
// with a field cut, the fields the mask has no columns for, the kinds of QSO
// whose date, time, mode, band or sent number is not what the contest
// expects, and QSOs of more than one night.
void writeWarnings(const RunState& st) {
  writeLogWarnings(st);
  writeMaskWarning(st);
  writeNotes(st);
  if (st.dates.seen.count() > 1) {
    int first = 0, last = NightDates::kPlaces - 1;
    while (!st.dates.seen.test(static_cast<std::size_t>(first)))
      ++first;
    while (!st.dates.seen.test(static_cast<std::size_t>(last)))
      --last;
    consoleLineOf({"QSO's of ", std::to_string(st.dates.seen.count()), " dates, from ",
                   NightDates::dateOf(first), " to ", NightDates::dateOf(last),
                   ": each night is a contest of its own, score it apart."});
  }
}

// The last console line of a complete run: the claimed score, the QSOs
// counted and judged, and the reports written.
void writeClosingLine(const RunState& st) {
  consoleStartLine();
  consoleWrite("Claimed score ");
  consoleWrite(std::to_string(st.totals.score));
  consoleWrite(" from ");
  consoleWrite(std::to_string(sumOfSix(st.totals.qsosPerBand)));
  consoleWrite(" of ");
  consoleWrite(std::to_string(st.totals.rowsDone));
  consoleWrite(" QSO's: ");
  consoleWrite(st.summaryName.view());
  if (st.settings.page) {
    consoleWrite(", ");
    consoleWrite(st.cabrilloName.view());
    consoleWrite(" and ");
    consoleWrite(st.pageName.view());
  } else {
    consoleWrite(" and ");
    consoleWrite(st.cabrilloName.view());
  }
  consoleWriteLine(" written.");
}

// The committee's check: `quorvant --check [--window=N] LOGS OUT`.
void runCheckSequence(RunState& st) {
  CheckArgs args;
  if (!parseCheckArgs(st.words, args)) {
    consoleWriteLine("USAGE: QUORVANT --check [--window=N] <LOGS> <OUT>");
    stopRun(kExitRefused);
  }
  checkFilePresent(st.fs, kCountryFile, kWhereLookedFor);
  // All cores unless the threads are asked for.
  const CheckCounts counts =
      runCheck(st.fs, args, kCountryFileOpened, threadsAsked(st.threads), st.checkMade);
  consoleStartLine();
  consoleLineOf({"Checked ", std::to_string(counts.logs), " logs, ", std::to_string(counts.qsos),
                 " QSO's: ", args.out.view(), " written."});
}

void runSequence(RunState& st) {
  clearScreen();
  consoleWriteLine(kBanner);
  consoleWriteLine("");
  if (st.words.count >= 1 && argWord(st.words, 1) == "--check") return runCheckSequence(st);
  if (st.words.count == 0) showUsage();
  checkFilePresent(st.fs, kCountryFile, kWhereLookedFor);
  checkFilePresent(st.fs, kSettingsFile, kWhereLookedFor);
  st.settings = readSettings(st.fs, kSettingsFileOpened);
  checkCallsign(st.settings.myCall);
  st.summaryName = reportFileName(st.settings.myCall, ".sum");
  st.cabrilloName = reportFileName(st.settings.myCall, ".cbr");
  st.pageName = reportFileName(st.settings.myCall, ".html");
  {
    NameCache names;
    checkReadFilesNotWritten(st, names);
    checkWorkFilesAbsent(st.fs, names);
  }
  // Every line of the run is cut by the mask the QSOs of ADIF and Cabrillo
  // logs were written in.
  st.mask = joinLogs(st.words, st.settings.mask, kCombinedLog, st.output, st.input,
                     st.made.combinedLog, st.logs);
  st.rules = lineRulesOf(st.settings, st.mask);
  st.anyQsoLine = std::any_of(st.logs.begin(), st.logs.end(),
                              [](const JoinedLog& log) { return log.anyQsoLine; });
  // Room for the page's QSOs of the joined lines at once: growing it copied
  // them all again.
  if (st.settings.page) {
    std::uint64_t joinedLines = 0;
    for (const JoinedLog& log : st.logs)
      joinedLines += log.lines;
    st.night.qsos.reserve(static_cast<std::size_t>(joinedLines));
    // A QSO's texts take some 40 bytes.
    st.night.texts.reserve(static_cast<std::size_t>(joinedLines) * 48);
  }
  createWorkFile(st);

  writeSummaryHeader(st.output, st.summaryName);
  runScoringPass(st);
  writeSummaryTail(st.output, st.summaryName, st.totals);

  writeCabrilloLog(st);
  if (st.settings.page) writePage(st);

  // Only the files the run made, if the names still lead to them.
  bindName(st.output, kWorkFile);
  expectFile(st.output, st.made.workFile);
  eraseFile(st.output);
  bindName(st.output, kCombinedLog);
  expectFile(st.output, st.made.combinedLog);
  eraseFile(st.output);

  writeWarnings(st);
  writeClosingLine(st);
}

}  // namespace

namespace {

// The sources whose numbers in the run-time error message were given out
// first, and keep them; every other source of the program follows them in
// the order the build lists it.
constexpr std::string_view kFirstSources[] = {
    "line_file.cc", "run.cc",       "settings.cc", "country.cc", "judge.cc", "summary.cc",
    "cabrillo.cc",  "work_file.cc", "dispatch.cc", "stops.cc",   "main.cc",
};

// Every source once: the first ones, then the rest of the build's.
struct SourceTable {
  std::string_view names[std::size(kFirstSources) + std::size(kBuiltSources)];
  std::size_t count = 0;
  constexpr SourceTable() {
    for (const std::string_view name : kFirstSources)
      names[count++] = name;
    for (const std::string_view name : kBuiltSources) {
      bool seen = false;
      for (std::size_t i = 0; i < count; ++i)
        seen = seen || names[i] == name;
      if (!seen) names[count++] = name;
    }
  }
};
constexpr SourceTable kSourceTable;

}  // namespace

std::uint16_t runSourceNumber(std::string_view fileName) {
  return sourceNumberOf(fileName,
                        std::span<const std::string_view>(kSourceTable.names, kSourceTable.count));
}

int stopForWantOfMemory(const char* file, int line) {
  const RunStop stop{kOutOfMemory, true, file, static_cast<std::uint16_t>(line)};
  return finishStop(stop, runSourceNumber(stop.sourceFile));
}

int runProgram(int argc, const char* const* argv, const RunSetup& setup) {
  openClosedStandardStreams();
  // Asked for help or the version alone: nothing is cleared, checked or made.
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "-h") {
      return writeStandardOutput(kHelp) ? kExitDone : kExitRefused;
    }
    if (only == "--version") return writeStandardOutput(kVersion) ? kExitDone : kExitRefused;
  }
  openConsole(setup.console);
  RunStop stop;
  std::unique_ptr<RunState> st;
  std::unique_ptr<sys::SignalGuard> signals;
  try {
    signals = std::make_unique<sys::SignalGuard>();
    st = std::make_unique<RunState>(setup.files != nullptr ? *setup.files : systemFileSystem());
    st->words = commandLineOf(argc, argv);
    st->threads = setup.threads;
    runSequence(*st);
  } catch (const RunStop& s) {
    stop = s;
  } catch (const std::bad_alloc&) {
    // The tables that grow with the country file and the log found no memory.
    stop = RunStop{kOutOfMemory, true, __FILE__, __LINE__};
  }
  if (stop.exitCode != kExitDone && st) {
    // A run that stops takes its work files with it; its reports stay as far
    // as they were written.
    for (LineFile* f : {&st->workFile.file, &st->rows.file, &st->output, &st->input})
      abandonFile(*f);
    eraseIfStill(st->fs, kWorkFile, st->made.workFile);
    eraseIfStill(st->fs, kCombinedLog, st->made.combinedLog);
    removeCheckOutput(st->fs, st->checkMade);
    // Only the page's own file, found as it was opened.
    if (st->pageUnfinished) eraseIfStill(st->fs, st->pageName, st->pageMade);
  }
  st.reset();
  const int code = finishStop(stop, runSourceNumber(stop.sourceFile));
  signals.reset();
  return code;
}

}  // namespace qv
