#include "forms/qso_record.h"

#include <algorithm>
#include <cstring>

#include "base/bytes16.h"
#include "contest/bands.h"
#include "contest/calendar.h"

namespace qv {

namespace {

// The record's mode is upper case already.
bool isPhone(std::string_view mode) {
  for (std::string_view phone : {"SSB", "USB", "LSB", "AM", "FM", "PH"}) {
    if (mode == phone) return true;
  }
  return false;
}

}  // namespace

ShortText lineInMask(const QsoRecord& q, const ShortText& mask) {
  bool cut = false;
  return lineInMask(q, columnsOf(mask), cut);
}

ShortText lineInMask(const QsoRecord& q, const MaskColumns& layout, bool& cut) {
  const std::string_view mode = forms::modeNameOf(forms::modeFamilyOf(q.mode.view()),
                                                  layout.width[kModeDigit] >= 3 ? "SSB" : "PH");
  // A received code alone is no exchange: blank number columns would read as
  // the number 0.
  const std::string_view receivedCode =
      q.receivedNumber.empty() ? std::string_view() : q.receivedCode.view();
  const std::string_view texts[10] = {"",
                                      bandCodeOf(q.band),
                                      mode,
                                      q.date.view(),
                                      q.time.view(),
                                      q.sentNumber.view(),
                                      q.callsign.view(),
                                      q.sentCode.view(),
                                      q.receivedNumber.view(),
                                      receivedCode};
  ShortText line;
  std::memset(line.chars, ' ', static_cast<std::size_t>(layout.length));
  line.length = static_cast<std::uint8_t>(layout.length);
  for (int d = 1; d <= 9; ++d) {
    const std::string_view text = texts[d];
    const auto width = static_cast<std::size_t>(layout.width[d]);
    const std::uint8_t* columns = layout.columns[d];
    // A number is right-aligned, a longer one keeping its last characters.
    const bool number = kFieldModel[d].kind == FieldKind::Number;
    const std::string_view kept = text.size() <= width ? text
                                  : number             ? text.substr(text.size() - width)
                                                       : text.substr(0, width);
    cut = cut || kept.size() < text.size();
    const std::size_t pad = number ? width - kept.size() : 0;
    if (layout.together[d]) {
      // In one move (a whole run of a 100,000-QSO export: 1.6 % fewer
      // instructions than a column at a time, callgrind).
      copyBytes(line.chars + columns[0] + pad, kept.data(), kept.size());
    } else {
      for (std::size_t k = 0; k < kept.size(); ++k)
        line.chars[columns[pad + k]] = kept[k];
    }
  }
  // The callsign fills its columns, as on a DOS logger's line.
  while (line.size() > layout.callsignEnd && line.chars[line.size() - 1] == ' ')
    --line.length;
  return line;
}

namespace forms {

ModeFamily modeFamilyOf(std::string_view mode) {
  if (mode.empty()) return ModeFamily::None;
  if (sameBytes(mode, "CW")) return ModeFamily::Cw;
  if (isPhone(mode)) return ModeFamily::Phone;
  if (sameBytes(mode, "RTTY") || sameBytes(mode, "RY")) return ModeFamily::Rtty;
  return ModeFamily::Digital;
}

int bandOfFrequency(std::string_view s, int scale) {
  // kHz as a whole number and whether a part of a kHz follows.
  std::size_t i = 0;
  std::uint64_t whole = 0;
  constexpr std::uint64_t kFarBeyond = std::uint64_t{1} << 40;  // kHz, beyond every band
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    whole = whole * 10 + static_cast<std::uint64_t>(s[i] - '0');
    if (whole > kFarBeyond) whole = kFarBeyond;
  }
  if (i == 0) return 0;
  whole *= static_cast<std::uint64_t>(scale);
  bool beyond = false;
  if (i < s.size()) {
    if (s[i] != '.') return 0;
    ++i;
    if (i == s.size()) return 0;
    int place = scale;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return 0;
      place /= 10;
      if (place > 0) {
        whole += static_cast<std::uint64_t>(s[i] - '0') * static_cast<std::uint64_t>(place);
      } else if (s[i] != '0') {
        beyond = true;
      }
    }
  }
  struct Range {
    std::uint64_t low, high;
  };
  static constexpr Range kRanges[kBands] = {{1800, 2000},   {3500, 4000},   {7000, 7300},
                                            {14000, 14350}, {21000, 21450}, {28000, 29700}};
  for (int b = 0; b < kBands; ++b) {
    const Range& r = kRanges[b];
    if (whole >= r.low && (whole < r.high || (whole == r.high && !beyond))) return b + 1;
  }
  return 0;
}

int bandOfName(std::string_view band) {
  // Told by its digits, then its "m" of either case (a whole run of a
  // 100,000-QSO export: 1.3 % fewer instructions than compared upper-cased
  // with each name, callgrind).
  if (band.size() < 3 || band.size() > 4 || upperChar(band.back()) != 'M') return 0;
  const std::string_view digits = band.substr(0, band.size() - 1);
  static constexpr std::string_view kDigits[kBands] = {"160", "80", "40", "20", "15", "10"};
  for (int i = 0; i < kBands; ++i) {
    if (sameBytes(digits, kDigits[i])) return i + 1;
  }
  return 0;
}

ShortText dateText(std::string_view year, std::string_view month, std::string_view day) {
  ShortText out;
  assignDate(out, year, month, day);
  return out;
}

void assignDate(ShortText& out, std::string_view year, std::string_view month,
                std::string_view day) {
  out.length = 0;
  const int m = (month[0] - '0') * 10 + (month[1] - '0');
  if (m < 1 || m > 12) return;
  // Every piece has its fixed place: 0.7 % fewer instructions for a whole run
  // of a 100,000-QSO export than put one after another (callgrind).
  if (day.size() == 2 && year.size() >= 2) {
    const std::string_view name = kMonthNames[m - 1];
    const char text[9] = {day[0],
                          day[1],
                          '-',
                          name[0],
                          name[1],
                          name[2],
                          '-',
                          year[year.size() - 2],
                          year[year.size() - 1]};
    std::memcpy(out.chars, text, sizeof text);
    out.length = sizeof text;
    return;
  }
  TextPen pen(out);
  pen.put(day);
  pen.put("-");
  pen.put(kMonthNames[m - 1]);
  pen.put("-");
  pen.put(year.substr(year.size() - 2));
  pen.done();
}

bool isShortReport(std::string_view word) {
  bool anyN = false;
  for (char c : word) {
    if (c == 'N' || c == 'n') {
      anyN = true;
    } else if (!isDigit(c)) {
      return false;
    }
  }
  return anyN;
}

void assignTime(ShortText& out, std::string_view digits) {
  out.assign(digits.substr(0, 2));
  out.push(':');
  out.append(digits.substr(2, 2));
}

}  // namespace forms

}  // namespace qv
