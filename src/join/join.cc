#include "join/join.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

#include "base/parallel.h"
#include "base/refusals.h"
#include "contest/bands.h"
#include "forms/adif.h"
#include "forms/cabrillo_log.h"
#include "forms/qso_record.h"

namespace qv {

namespace {

// An ADIF log is read in batches of its bytes, each cut into parts at
// <EOR>s and the parts read on the helpers at once while this thread reads
// the next batch; the first part by the log's own reader, each other by a
// reader of its own that goes on for the log's when the one before ends at a
// record's start (carryOver). The QSOs of a part wait as lines in the run's
// mask until the parts before them are joined: the joined log is the same
// bytes whatever the threads.
constexpr std::size_t kAdifBatchBytes = 1u << 20;

// A part of a batch and the QSOs read from it, numbered as its reader counts.
struct AdifPart {
  std::string_view bytes;
  AdifReader* reader = nullptr;
  std::string lines;  // each ended in CR LF, as the joined log takes them
  bool anyQsoLine = false;
  struct Qso {
    std::uint64_t number;
    bool cut;  // a field cut to its columns
  };
  std::vector<Qso> qsos;
};

void readPart(AdifPart& part, const MaskColumns& mask) {
  part.lines.clear();
  part.qsos.clear();
  part.anyQsoLine = false;
  const AdifReader& r = *part.reader;
  readAdif(*part.reader, part.bytes, [&](const QsoRecord& q) {
    bool cut = false;
    const ShortText line = lineInMask(q, mask, cut);
    part.lines.append(line.view());
    part.lines.append("\r\n");
    if (!part.anyQsoLine && isQsoLine(line)) part.anyQsoLine = true;
    part.qsos.push_back({r.qsosSeen, cut});
  });
}

// The next batch of `input`'s bytes in `batch`; false when none is left.
bool readBatch(LineFile& input, std::string& batch) {
  batch.clear();
  return appendBytes(input, batch, kAdifBatchBytes);
}

// Cuts `batch` into parts of about the same size, as many as `parts` holds
// at most, each after the first starting just past an <EOR>; gives how many.
std::size_t cutIntoParts(std::string_view batch, std::vector<AdifPart>& parts) {
  std::size_t n = 0, from = 0;
  for (std::size_t t = 1; t < parts.size(); ++t) {
    const std::size_t cut = pastRecordEnd(batch, std::max(from, batch.size() * t / parts.size()));
    if (cut == std::string_view::npos || cut >= batch.size()) break;
    parts[n++].bytes = batch.substr(from, cut - from);
    from = cut;
  }
  parts[n++].bytes = batch.substr(from);
  return n;
}

// A batch of the log's bytes, its parts and the readers of those after the
// first, by part.
struct AdifBatch {
  std::string bytes;
  std::vector<AdifPart> parts;
  std::vector<std::unique_ptr<AdifReader>> readers;
  std::size_t count = 0;  // the parts in use
  PoolJob later;          // the reading of the parts after the first
  PoolJob first;          // of the first
};

// Starts reading the parts of `batch` after the first on the helpers, each
// by its own reader from a record's start.
void startLaterParts(WorkerPool& pool, AdifBatch& batch, const MaskColumns& mask) {
  batch.count = cutIntoParts(batch.bytes, batch.parts);
  for (std::size_t i = 1; i < batch.count; ++i) {
    startAfterRecord(*batch.readers[i]);
    batch.parts[i].reader = batch.readers[i].get();
  }
  startJob(pool, batch.later, batch.count - 1,
           [&batch, &mask](std::size_t i) { readPart(batch.parts[i + 1], mask); });
}

// Starts reading the first part of `batch` by the log's reader `r`, where
// the batch before left it.
void startFirstPart(WorkerPool& pool, AdifBatch& batch, AdifReader& r, const MaskColumns& mask) {
  batch.parts[0].reader = &r;
  // Before the parts of the batch after it, which wait for it to be joined.
  startJob(
      pool, batch.first, 1, [&batch, &mask](std::size_t) { readPart(batch.parts[0], mask); }, true);
}

// Once `batch` is read: the reader of each part after the first made the
// log's own, `r`, when `r` ends at a record's start; from the first part
// where it does not (a cut inside a field's data) the rest of the batch read
// again in order by `r`, as the batch's last part.
void settleBatch(AdifBatch& batch, std::unique_ptr<AdifReader>& r, const MaskColumns& mask) {
  for (std::size_t i = 1; i < batch.count; ++i) {
    AdifPart& part = batch.parts[i];
    if (atRecordStart(*r)) {
      const std::uint64_t before = r->qsosSeen;
      carryOver(*r, *batch.readers[i]);
      r.swap(batch.readers[i]);
      for (AdifPart::Qso& q : part.qsos)
        q.number += before;
      continue;
    }
    part.bytes = std::string_view(batch.bytes)
                     .substr(static_cast<std::size_t>(part.bytes.data() - batch.bytes.data()));
    part.reader = r.get();
    readPart(part, mask);
    batch.count = i + 1;
    return;
  }
}

// Reads the open ADIF log `input` to its end on `threads` threads, handing
// each part on in order, its QSOs numbered as in the file. While the helpers
// read one batch, this thread reads the next and starts its parts after the
// first, then settles the one read and starts the next one's first part
// where it left the log's reader, then joins the parts of the one read.
// Kept apart from the join of the other forms: made in the same function,
// the reader cost the join 7 more instructions on every line of a DOS log
// (callgrind).
template <typename OnPart>
[[gnu::noinline]] void readAdifLog(LineFile& input, const MaskColumns& mask, unsigned threads,
                                   JoinedLog& joined, OnPart& onPart) {
  AdifBatch batches[2];
  bool more = readBatch(input, batches[0].bytes);
  const bool second = more && readBatch(input, batches[1].bytes);
  // A log of one batch (a night's export) is read on this thread alone: the
  // helpers would cost more to start than they gain.
  if (!second) threads = 1;
  // More parts than threads, so that none waits long for the last.
  const std::size_t parts = threads > 1 ? std::size_t{4} * threads : 1;
  auto reader = std::make_unique<AdifReader>();
  for (AdifBatch& b : batches) {
    b.parts.resize(parts);
    b.readers.resize(parts);
    for (std::size_t i = 1; i < parts; ++i)
      b.readers[i] = std::make_unique<AdifReader>();
  }
  // Last, so that its helpers end before the batches they read go.
  WorkerPool pool;
  startWorkers(pool, threads);
  std::uint64_t k = 0;
  if (more) {
    startLaterParts(pool, batches[0], mask);
    startFirstPart(pool, batches[0], *reader, mask);
  }
  while (more) {
    AdifBatch& now = batches[k % 2];
    AdifBatch& after = batches[(k + 1) % 2];
    // The second batch was read with the first.
    more = k == 0 ? second : readBatch(input, after.bytes);
    if (more) startLaterParts(pool, after, mask);
    finishJob(pool, now.first);
    finishJob(pool, now.later);
    settleBatch(now, reader, mask);
    if (more) startFirstPart(pool, after, *reader, mask);
    for (std::size_t i = 0; i < now.count; ++i)
      onPart(now.parts[i]);
    ++k;
  }
  joined.qsos = reader->qsosSeen;
  if (reader->stationFound) joined.station = reader->stationCall.str();
  joined.namesStation = reader->stationFound;
  closeFile(input);
}

// Counts the QSOs of `joined` from its last joined one up to the one before
// `number` as not joined.
void notJoinedUpTo(JoinedLog& joined, std::uint64_t number) {
  const std::uint64_t before = joined.lines + joined.notJoined;
  if (number <= before + 1) return;
  const std::uint64_t count = number - 1 - before;
  if (joined.notJoined == 0) joined.firstNotJoined = before + 1;
  joined.notJoined += count;
  joined.gaps.push_back({joined.lines, count});
}

// Joins `text`, whole lines of a DOS log, into `output`: each line as it is
// read, ended in CR LF. Lines that are so already go on in runs as they
// stand (a whole run of a 100,000-QSO log: some 40 instructions a line
// instead of some 420, callgrind).
void joinDosText(std::string_view text, LineFile& output, JoinedLog& joined) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* asRead = p;  // the start of the lines not yet written
  while (p < end) {
    const char* stop = lines::findLineStop(p, end);
    const std::string_view line(
        p, std::min<std::size_t>(static_cast<std::size_t>(stop - p), kMaxText));
    ++joined.lines;
    if (!joined.anyQsoLine && isQsoLine(ShortText(line))) joined.anyQsoLine = true;
    if (line.size() == static_cast<std::size_t>(stop - p) && end - stop >= 2 && stop[0] == '\r' &&
        stop[1] == '\n') {
      p = stop + 2;
      continue;
    }
    // A line cut, or ended otherwise than in CR LF: the lines before it as
    // they stand, then the line as it is read.
    writeText(output, std::string_view(asRead, static_cast<std::size_t>(p - asRead)));
    writeTextFast(output, line);
    endLine(output);
    p = asRead = lines::pastLineEnd(stop, end);
  }
  writeText(output, std::string_view(asRead, static_cast<std::size_t>(p - asRead)));
}

// Joins the open log `input`, of the form `joined.form`, into `output`.
void joinLog(LineFile& input, LineFile& output, const MaskColumns& mask, unsigned threads,
             JoinedLog& joined) {
  auto joinLine = [&](const ShortText& line) __attribute__((always_inline)) {
    ++joined.lines;
    if (!joined.anyQsoLine && isQsoLine(line)) joined.anyQsoLine = true;
    writeTextFast(output, line.view());
    endLine(output);
  };
  auto joinQso = [&](const QsoRecord& q, std::uint64_t number) {
    notJoinedUpTo(joined, number);
    bool cut = false;
    const ShortText line = lineInMask(q, mask, cut);
    if (cut && joined.cut++ == 0) joined.firstCut = number;
    joinLine(line);
  };
  auto joinAdifPart = [&](const AdifPart& part) {
    for (const AdifPart::Qso& q : part.qsos) {
      notJoinedUpTo(joined, q.number);
      if (q.cut && joined.cut++ == 0) joined.firstCut = q.number;
      ++joined.lines;
    }
    if (part.anyQsoLine) joined.anyQsoLine = true;
    writeText(output, std::string_view(part.lines));
  };
  bool callsignSeen = false;
  switch (joined.form) {
    case LogForm::Dos:
      forEachPieceOfLines(input, 0,
                          [&](std::string_view text) { joinDosText(text, output, joined); });
      return;
    case LogForm::Cabrillo:
      readCabrilloLog(
          input,
          [&](const ShortText& line) {
            // The first such line names the station, or none without a word.
            if (!callsignSeen && callsignOfHeaderLine(line.view(), joined.station)) {
              callsignSeen = true;
              joined.namesStation = !joined.station.empty();
            }
          },
          [&](const CabrilloQso& q) {
            joined.qsos = q.number;
            if (q.read) joinQso(q.record, q.number);
          });
      break;
    case LogForm::Adif:
      readAdifLog(input, mask, threads, joined, joinAdifPart);
      break;
  }
  notJoinedUpTo(joined, joined.qsos + 1);
}

// Opens the log of argument `arg` through `input`, past its byte-order mark.
void openLog(std::string_view arg, LineFile& input, const FileIdentity& made, bool plainOnly) {
  bindName(input, PathName(arg));
  if (plainOnly) expectPlainFile(input);
  openRead(input);
  // A name of the joined log itself (/dev/fd/N) would read what it writes.
  if (sameFile(identityOfOpen(input), made)) refuseOverwrite(arg);
  skipByteOrderMark(input);
}

// The form of the open log of argument `arg`, told from its first bytes.
LogForm formOfOpenLog(std::string_view arg, LineFile& input) {
  const ShortText firstLine = peekLine(input);
  return formOfLog(firstLine.view(), arg, peekBytes(input));
}

}  // namespace

std::uint64_t qsoNumberOf(const JoinedLog& log, std::uint64_t k) {
  std::uint64_t number = k;
  for (const JoinedLog::Gap& g : log.gaps) {
    if (g.joinedBefore >= k) break;
    number += g.count;
  }
  return number;
}

ShortText joinLogs(const CommandLine& words, const ShortText& mask, const PathName& joinedName,
                   LineFile& output, LineFile& input, FileIdentity& made,
                   std::vector<JoinedLog>& logs, bool plainLogsOnly, unsigned threads) {
  bindName(output, joinedName);
  createNew(output, made);
  const auto count = static_cast<std::size_t>(words.count);
  logs.assign(count, JoinedLog{});
  // Every log's form first, for the run's mask. A log that is no plain file
  // (a pipe, a device) cannot be opened again for the same bytes: it stays
  // open, as told, until it is joined.
  std::vector<std::unique_ptr<LineFile>> keptOpen(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view arg = argWord(words, static_cast<int>(i + 1));
    checkFilePresent(fileSystemOf(input), arg);
    openLog(arg, input, made, plainLogsOnly);
    logs[i].form = formOfOpenLog(arg, input);
    if (identityOfOpen(input).regular) {
      closeFile(input);
    } else {
      keptOpen[i] = std::make_unique<LineFile>(fileSystemOf(input));
      handOver(input, *keptOpen[i]);
    }
  }
  const bool anyForm = std::any_of(logs.begin(), logs.end(),
                                   [](const JoinedLog& log) { return log.form != LogForm::Dos; });
  const bool anyDos = std::any_of(logs.begin(), logs.end(),
                                  [](const JoinedLog& log) { return log.form == LogForm::Dos; });
  const ShortText runMask =
      anyForm && (!hasEveryField(mask) || !anyDos) ? ShortText(kFormsMask) : mask;
  // Made once: the layout is large.
  const auto qsoMask = std::make_unique<MaskColumns>(columnsOf(runMask));
  for (std::size_t i = 0; i < count; ++i) {
    LineFile* log = keptOpen[i].get();
    if (log == nullptr) {
      log = &input;
      openLog(argWord(words, static_cast<int>(i + 1)), input, made, plainLogsOnly);
    }
    joinLog(*log, output, *qsoMask, threads, logs[i]);
    keptOpen[i].reset();
  }
  closeFile(output);
  return runMask;
}

}  // namespace qv
