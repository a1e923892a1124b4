#include "join/join.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

#include "base/refusals.h"
#include "contest/bands.h"
#include "forms/adif.h"
#include "forms/cabrillo_log.h"
#include "forms/qso_record.h"

namespace qv {

namespace {

// Reads the open ADIF log `input` to its end, handing each QSO on with its
// number in the file. Kept apart from the join of the other forms: made in
// the same function, the reader cost the join 7 more instructions on every
// line of a DOS log (callgrind).
template <typename OnQso>
[[gnu::noinline]] void readAdifLog(LineFile& input, std::uint64_t& qsos, bool& namesStation,
                                   std::string& station, OnQso& onQso) {
  const auto reader = std::make_unique<AdifReader>();
  const AdifReader& r = *reader;
  const std::function<void(const QsoRecord&)> each = [&](const QsoRecord& q) {
    onQso(q, r.qsosSeen);
  };
  std::string_view bytes;
  while (readBytes(input, bytes))
    readAdif(*reader, bytes, each);
  qsos = reader->qsosSeen;
  if (reader->stationFound) station = reader->stationCall.str();
  namesStation = reader->stationFound;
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
void joinLog(LineFile& input, LineFile& output, const MaskColumns& mask, JoinedLog& joined) {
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
      readAdifLog(input, joined.qsos, joined.namesStation, joined.station, joinQso);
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
                   std::vector<JoinedLog>& logs, bool plainLogsOnly) {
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
    joinLog(*log, output, *qsoMask, logs[i]);
    keptOpen[i].reset();
  }
  closeFile(output);
  return runMask;
}

}  // namespace qv
