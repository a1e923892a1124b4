#include "decode/fields.h"

#include <cstdint>
#include <cstring>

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
  if (sameBytes(mode.view(), "SSB")) mode.assign("PH");
  if (sameBytes(mode.view(), "CW ")) mode.length = 2;
}

// The date field in the form "20yy-mm-dd", into `date`.
void normaliseDate(const ShortText& field, ShortText& date) {
  const int month = monthOfName(subview(field, 4, 3));
  // An unknown month name gives "00"; every month number has two digits.
  const char monthDigits[2] = {static_cast<char>('0' + month / 10),
                               static_cast<char>('0' + month % 10)};
  if (field.size() >= 9) {
    // The whole form is there: day, month name, year at their places.
    const char* f = field.chars;
    char* d = date.chars;
    d[0] = '2';
    d[1] = '0';
    d[2] = f[7];
    d[3] = f[8];
    d[4] = '-';
    d[5] = monthDigits[0];
    d[6] = monthDigits[1];
    d[7] = '-';
    d[8] = f[0];
    d[9] = f[1];
    date.length = 10;
    return;
  }
  date.assign("20");
  date.append(subview(field, 8, 2));
  date.push('-');
  date.append(std::string_view(monthDigits, 2));
  date.push('-');
  date.append(subview(field, 1, 2));
}

ShortText normaliseDate(const ShortText& field) {
  ShortText date;
  normaliseDate(field, date);
  return date;
}

// The time field in the form "hhmm", into `time`.
void normaliseTime(const ShortText& field, ShortText& time) {
  if (field.size() >= 5) {
    time.chars[0] = field.chars[0];
    time.chars[1] = field.chars[1];
    time.chars[2] = field.chars[3];
    time.chars[3] = field.chars[4];
    time.length = 4;
    return;
  }
  time.assign(subview(field, 1, 2));
  time.append(subview(field, 4, 2));
}

ShortText normaliseTime(const ShortText& field) {
  ShortText time;
  normaliseTime(field, time);
  return time;
}

// Both written without branches: a-z lose 32, a blank gains 16. Whole
// words of eight characters go at once, each byte on its own; a field cut by
// decodeQso() has known bytes in its first 16 places, so its first two words
// are always whole, and what they change past its end is never read.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;

std::uint64_t upperWord(std::uint64_t w) {
  // Per byte: below 128, and from 'a' to 'z'; then clear its 32 bit.
  const std::uint64_t seven = w & kLow;
  const std::uint64_t fromA = seven + kOnes * (0x80 - 'a');
  const std::uint64_t pastZ = seven + kOnes * (0x80 - 'z' - 1);
  const std::uint64_t lower = (fromA ^ pastZ) & ~w & kHigh;
  return w ^ (lower >> 2);
}

std::uint64_t zeroBlanksWord(std::uint64_t w) {
  // Per byte: exactly a blank (no carry crosses bytes); then add 16.
  const std::uint64_t t = w ^ (kOnes * ' ');
  const std::uint64_t blank = ~(((t & kLow) + kLow) | t) & kHigh;
  return w + (blank >> 3);
}

// The first 16 places of a field cut by decodeQso() hold known bytes.
constexpr int kKnownPlaces = 16;

template <std::uint64_t (*Op)(std::uint64_t)>
inline void transformWord(ShortText& s, int at) {
  std::uint64_t w;
  std::memcpy(&w, s.chars + at, 8);
  w = Op(w);
  std::memcpy(s.chars + at, &w, 8);
}

template <std::uint64_t (*Op)(std::uint64_t), char (*OpChar)(char)>
inline void transformCutField(ShortText& s) {
  const int n = s.size();
  if (n <= kKnownPlaces) {
    // One or two words, known bytes past the field's end.
    if (n > 0) transformWord<Op>(s, 0);
    if (n > 8) transformWord<Op>(s, 8);
    return;
  }
  int i = 0;
  for (; i + 8 <= n; i += 8)
    transformWord<Op>(s, i);
  for (; i < n; ++i)
    s.chars[i] = OpChar(s.chars[i]);
}

char zeroBlankChar(char c) {
  return c == ' ' ? '0' : c;
}

void upperCutField(ShortText& s) {
  transformCutField<upperWord, upperChar>(s);
}

void zeroBlanksCutField(ShortText& s) {
  transformCutField<zeroBlanksWord, zeroBlankChar>(s);
}

void setFrequency(const ShortText& bandCode, ShortText& frequency) {
  // The five characters of each band's frequency, in words of eight.
  static constexpr char kFrequencies[6][8] = {" 1800", " 3500", " 7000", "14000", "21000", "28000"};
  static_assert([] {
    for (int i = 0; i < 6; ++i) {
      if (kBandTable[i].frequency != std::string_view(kFrequencies[i])) return false;
    }
    return true;
  }());
  const int band = bandOfCode(bandCode.view());
  if (band == 0) {
    frequency.length = 0;
    return;
  }
  std::memcpy(frequency.chars, kFrequencies[band - 1], 8);
  frequency.length = 5;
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
  ShortText frequency;
  setFrequency(bandCode, frequency);
  return frequency;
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
  // When no digit has more than one run: each digit's run (length 0 for
  // none), and the columns a line needs to hold all of them; whether no run
  // is longer than 16.
  bool oneRunEach = false;
  bool shortRuns = false;
  Run runOf[10] = {};
  int columns = 0;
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
  cache.oneRunEach = true;
  cache.shortRuns = true;
  cache.columns = 0;
  for (MaskRuns::Run& run : cache.runOf)
    run = MaskRuns::Run{0, 0, 0};
  for (int r = 0; r < cache.count; ++r) {
    const MaskRuns::Run& run = cache.runs[r];
    if (cache.runOf[run.digit].length != 0) cache.oneRunEach = false;
    if (run.length > 16) cache.shortRuns = false;
    cache.runOf[run.digit] = run;
    cache.columns = std::max(cache.columns, run.start + run.length);
  }
  return cache;
}

}  // namespace

QsoFields decodeQso(const ShortText& line, const ShortText& mask) {
  // One pass over the mask's runs cuts all nine fields; each is then
  // normalised as its own decoder does.
  QsoFields q;
  ShortText date, time;
  const MaskRuns& plan = runsOf(mask);
  const int lineLength = line.size();
  if (plan.oneRunEach && plan.shortRuns && lineLength >= plan.columns) {
    // The usual case: every field is one run of at most 16 columns, and the
    // line holds them all. The columns the mask covers, and 16 zeros after
    // them, so that each field goes as one 16-byte move; its first 16 places
    // then hold known bytes, past its end the columns that follow it.
    char columns[kMaxText + 16];
    copyBytes(columns, line.chars, static_cast<std::size_t>(plan.columns));
    std::memset(columns + plan.columns, 0, 16);
    auto cut = [&](ShortText& field, int digit) {
      const MaskRuns::Run& run = plan.runOf[digit];
      std::memcpy(field.chars, columns + run.start, 16);
      field.length = run.length;
    };
    cut(q.bandCode, 1);
    cut(q.mode, 2);
    cut(date, 3);
    cut(time, 4);
    cut(q.txNumber, 5);
    cut(q.callsign, 6);
    cut(q.txCode, 7);
    cut(q.rxNumber, 8);
    cut(q.rxCode, 9);
  } else {
    ShortText* const fieldOf[10] = {nullptr,     &q.bandCode, &q.mode,   &date,       &time,
                                    &q.txNumber, &q.callsign, &q.txCode, &q.rxNumber, &q.rxCode};
    for (ShortText* field : {&q.txNumber, &q.callsign, &q.txCode, &q.rxNumber, &q.rxCode})
      std::memset(field->chars, 0, kKnownPlaces);
    for (int r = 0; r < plan.count; ++r) {
      const MaskRuns::Run& run = plan.runs[r];
      if (run.start >= lineLength) break;  // columns beyond the line add nothing
      const int n = std::min<int>(run.length, lineLength - run.start);
      // A field is never longer than the mask, so it always has the room.
      ShortText& field = *fieldOf[run.digit];
      copyBytes(field.chars + field.length, line.chars + run.start, static_cast<std::size_t>(n));
      field.length = static_cast<std::uint8_t>(field.length + n);
    }
  }
  normaliseMode(q.mode);
  normaliseDate(date, q.date);
  normaliseTime(time, q.time);
  zeroBlanksCutField(q.txNumber);
  upperCutField(q.callsign);
  upperCutField(q.txCode);
  zeroBlanksCutField(q.rxNumber);
  upperCutField(q.rxCode);
  setFrequency(q.bandCode, q.frequency);
  return q;
}

}  // namespace qv
