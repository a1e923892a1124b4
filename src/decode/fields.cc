#include "decode/fields.h"

#include <cstdint>

#include "decode/band_table.h"
#include "settings/settings.h"

namespace qv {

ShortText extractField(const ShortText& line, const ShortText& mask, char digit) {
  ShortText field;
  const int n = std::min(mask.size(), line.size());
  for (int i = 0; i < n; ++i) {
    if (mask.chars[i] == digit) field.push(line.chars[i]);
  }
  return field;
}

ShortText zeroBlanks(const ShortText& s) {
  ShortText out = s;
  for (int i = 0; i < out.size(); ++i) {
    if (out.chars[i] == ' ') out.chars[i] = '0';
  }
  return out;
}

namespace {

void normaliseMode(ShortText& mode) {
  if (sameBytes(mode.view(), "SSB")) mode = "PH";
  if (sameBytes(mode.view(), "CW ")) mode = "CW";
}

ShortText normaliseDate(const ShortText& field) {
  const int month = monthOfName(subview(field, 4, 3));
  // An unknown month name gives "00"; every month number has two digits.
  ShortText date = "20";
  date.append(subview(field, 8, 2));
  date.push('-');
  date.push(static_cast<char>('0' + month / 10));
  date.push(static_cast<char>('0' + month % 10));
  date.push('-');
  date.append(subview(field, 1, 2));
  return date;
}

ShortText normaliseTime(const ShortText& field) {
  ShortText time(subview(field, 1, 2));
  time.append(subview(field, 4, 2));
  return time;
}

void upperInPlace(ShortText& s) {
  for (int i = 0; i < s.size(); ++i)
    s.chars[i] = upperChar(s.chars[i]);
}

void zeroBlanksInPlace(ShortText& s) {
  for (int i = 0; i < s.size(); ++i) {
    if (s.chars[i] == ' ') s.chars[i] = '0';
  }
}

ShortText frequencyOf(const ShortText& bandCode) {
  const int band = bandOfCode(bandCode.view());
  return band == 0 ? ShortText() : ShortText(kBandTable[band - 1].frequency);
}

}  // namespace

ShortText decodeMode(const ShortText& line, const ShortText& mask) {
  ShortText mode = extractField(line, mask, '2');
  normaliseMode(mode);
  return mode;
}

ShortText decodeDate(const ShortText& line, const ShortText& mask) {
  return normaliseDate(extractField(line, mask, '3'));
}

ShortText decodeTime(const ShortText& line, const ShortText& mask) {
  return normaliseTime(extractField(line, mask, '4'));
}

ShortText decodeFrequency(const ShortText& line, const ShortText& mask, ShortText& bandCode) {
  bandCode = extractField(line, mask, '1');
  return frequencyOf(bandCode);
}

ShortText decodeCallsign(const ShortText& line, const ShortText& mask) {
  return upperCase(extractField(line, mask, '6'));
}

ShortText decodeTxCode(const ShortText& line, const ShortText& mask) {
  return upperCase(extractField(line, mask, '7'));
}

ShortText decodeRxCode(const ShortText& line, const ShortText& mask) {
  return upperCase(extractField(line, mask, '9'));
}

ShortText decodeTxNumber(const ShortText& line, const ShortText& mask) {
  return zeroBlanks(extractField(line, mask, '5'));
}

ShortText decodeRxNumber(const ShortText& line, const ShortText& mask) {
  return zeroBlanks(extractField(line, mask, '8'));
}

namespace {

// The mask as runs of neighbouring columns of one field digit, so that a line
// is cut with one copy per run. Made once for each mask met.
struct MaskRuns {
  ShortText mask;
  bool made = false;
  int count = 0;
  struct Run {
    std::uint8_t start, length;  // 0-based column, number of columns
    std::uint8_t digit;
  } runs[kMaxText];
};

const MaskRuns& runsOf(const ShortText& mask) {
  static MaskRuns cache;
  if (cache.made && sameBytes(cache.mask.view(), mask.view())) return cache;
  cache.mask = mask;
  cache.made = true;
  cache.count = 0;
  for (int i = 0; i < mask.size();) {
    const char digit = mask.chars[i];
    int j = i + 1;
    while (j < mask.size() && mask.chars[j] == digit)
      ++j;
    if (digit >= '1' && digit <= '9') {
      cache.runs[cache.count++] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j - i),
                                   static_cast<std::uint8_t>(digit - '0')};
    }
    i = j;
  }
  return cache;
}

}  // namespace

QsoFields decodeQso(const ShortText& line, const ShortText& mask) {
  // One pass over the mask's runs cuts all nine fields; each is then
  // normalised as its own decoder does.
  QsoFields q;
  ShortText date, time;
  ShortText* const fieldOf[10] = {nullptr,     &q.bandCode, &q.mode,   &date,       &time,
                                  &q.txNumber, &q.callsign, &q.txCode, &q.rxNumber, &q.rxCode};
  const MaskRuns& plan = runsOf(mask);
  const int lineLength = line.size();
  for (int r = 0; r < plan.count; ++r) {
    const MaskRuns::Run& run = plan.runs[r];
    if (run.start >= lineLength) break;  // columns beyond the line add nothing
    const int n = std::min<int>(run.length, lineLength - run.start);
    fieldOf[run.digit]->appendPart(line, run.start, n);
  }
  normaliseMode(q.mode);
  q.date = normaliseDate(date);
  q.time.append(subview(time, 1, 2));
  q.time.append(subview(time, 4, 2));
  zeroBlanksInPlace(q.txNumber);
  upperInPlace(q.callsign);
  upperInPlace(q.txCode);
  zeroBlanksInPlace(q.rxNumber);
  upperInPlace(q.rxCode);
  const int band = bandOfCode(q.bandCode.view());
  if (band != 0) q.frequency.append(kBandTable[band - 1].frequency);
  return q;
}

}  // namespace qv
