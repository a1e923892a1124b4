#include "check/check_log.h"

#include <memory>
#include <optional>

#include "base/ascii.h"
#include "base/line_file.h"
#include "contest/calendar.h"
#include "forms/cabrillo_log.h"
#include "forms/log_form.h"

namespace qv {

namespace {

// A number as its value's digits (no leading zeros; "0" for zero), so that
// numbers of any length compare by value. compare by value.
std::string_view valueDigits(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  if (digits.empty()) return digits;
  return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

// The value of a header line "KEY: value" whose key is `key` (any case).
bool headerValue(std::string_view line, std::string_view key, std::string_view& value) {
  if (!startsCaseBlind(line, key)) return false;
  value = trimmed(line.substr(key.size()));
  return true;
}

// A QSO of `log` as the Cabrillo reader took it: its words, numbers by their
// value, codes in upper case; the date and time as written.
CheckQso checkQsoOf(CheckLog& log, const QsoRecord& q, const CabrilloWhen& when,
                    std::uint32_t number) {
  CheckQso c;
  c.number = number;
  c.band = static_cast<std::uint8_t>(q.band);
  c.mode = static_cast<std::uint8_t>(forms::modeFamilyOf(q.mode.view()));
  log.keep(c, {q.callsign.view(), valueDigits(q.sentNumber.view()), q.sentCode.view(),
               valueDigits(q.receivedNumber.view()), q.receivedCode.view(), when.date.view(),
               when.time.view()});
  const std::optional<std::int64_t> minute = absoluteMinuteOf(when.date.view(), when.time.view());
  c.hasMinute = minute.has_value();
  c.minute = minute.value_or(0);
  return c;
}

// What the header lines read so far said.
struct LogHeader {
  bool callsignSeen = false, categorySeen = false;
  std::string categoryParts;  // the CATEGORY-... lines' values
};

// A category's value as it is compared and shown: each byte below 32 a
// blank, without leading and trailing blanks, every run of blanks inside it
// one blank.
std::string categoryValue(std::string_view value) {
  std::string out;
  bool blank = false;
  for (const char c : value) {
    if (c == ' ' || static_cast<unsigned char>(c) < 32) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// A header line of `log`: its station, category or claimed score. The
// category is the first "CATEGORY:" line's that has a value, else the
// values of the "CATEGORY-...:" lines that have one, in their order.
void readHeaderLine(std::string_view text, CheckLog& log, LogHeader& header) {
  std::string_view value;
  if (!header.callsignSeen && callsignOfHeaderLine(text, log.station)) {
    // The first such line decides, even without a word.
    header.callsignSeen = true;
  } else if (startsCaseBlind(text, "CATEGORY:")) {
    const std::string category = categoryValue(text.substr(9));
    if (header.categorySeen || category.empty()) return;
    header.categorySeen = true;
    log.category = upperString(category);
  } else if (startsCaseBlind(text, "CATEGORY-") && text.find(':') != std::string_view::npos) {
    const std::string part = categoryValue(text.substr(text.find(':') + 1));
    if (part.empty()) return;
    if (!header.categoryParts.empty()) header.categoryParts += ' ';
    header.categoryParts.append(part);
  } else if (headerValue(text, "CONTEST:", value)) {
    if (log.contest.empty()) log.contest = std::string(value);
  } else if (headerValue(text, "CLAIMED-SCORE:", value)) {
    log.claimed = std::string(value);
  }
}

}  // namespace

void readCheckLog(const FileSystem& fs, const PathName& path, CheckLog& log) {
  const auto file = std::make_unique<LineFile>(fs);
  bindName(*file, path);
  // Listed as a plain file: whatever took its name since is never waited on.
  expectPlainFile(*file);
  openRead(*file);
  skipByteOrderMark(*file);
  const ShortText first = peekLine(*file);
  if (first.empty() && atEnd(*file)) {
    closeFile(*file);
    log.kind = LogKind::NotCabrillo;  // an empty file
    return;
  }
  if (formOfLog(first.view(), log.file) != LogForm::Cabrillo) {
    closeFile(*file);
    log.kind = LogKind::NotCabrillo;
    return;
  }
  LogHeader header;
  readCabrilloLog(
      *file, [&](const ShortText& line) { readHeaderLine(line.view(), log, header); },
      [&](const CabrilloQso& q) {
        if (!q.read) {
          ++log.notJoined;
          return;
        }
        log.qsos.push_back(checkQsoOf(log, q.record, q.when, static_cast<std::uint32_t>(q.number)));
      });
  if (!header.categorySeen) log.category = upperString(header.categoryParts);
  log.kind = log.station.empty() ? LogKind::NoCallsign : LogKind::Station;
  if (log.kind != LogKind::Station) log.qsos.clear();
  // Kept to the end of the check: no more room than they need.
  log.qsos.shrink_to_fit();
  log.texts.shrink_to_fit();
}

QsoRecord recordOf(const CheckLog& log, const CheckQso& c) {
  QsoRecord q;
  q.band = c.band;
  q.mode = forms::modeNameOf(static_cast<forms::ModeFamily>(c.mode), "SSB");
  setCabrilloWhen(q, log.text(c.date()), log.text(c.time()));
  q.sentNumber = log.text(c.sentNumber());
  q.callsign = log.text(c.worked());
  q.sentCode = log.text(c.sentCode());
  q.receivedNumber = log.text(c.receivedNumber());
  q.receivedCode = log.text(c.receivedCode());
  return q;
}

}  // namespace qv
