#include "decode/fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/ascii.h"
#include "base/bytes16.h"
#include "contest/bands.h"
#include "contest/calendar.h"

namespace qv {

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

// Both written without branches: a-z lose 32, a blank gains 16. Whole
// words of eight characters go at once, each byte on its own; a field cut by
// decodeQso() has known bytes in its first 16 places, so its first two words
// are always whole, and what they change past its end is never read.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;

std::uint64_t zeroBlanksWord(std::uint64_t w) {
  // Per byte: exactly a blank (no carry crosses bytes); then add 16.
  const std::uint64_t t = w ^ (kOnes * ' ');
  const std::uint64_t blank = ~(((t & kLow) + kLow) | t) & kHigh;
  return w + (blank >> 3);
}

// The first 16 places of a field cut by decodeQso() hold known bytes.
constexpr int kKnownPlaces = static_cast<int>(kMoveSlack);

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

// True when one of the field's characters is a digit.
bool holdsDigit(const ShortText& s) {
#if QV_BYTES16
  // Sixteen at once, as the room of a short text allows.
  if (s.length <= 16) {
    const auto digits =
        static_cast<unsigned>(_mm_movemask_epi8(bytesIn16(load16(s.chars), '0', '9')));
    return (digits & ((1u << s.length) - 1)) != 0;
  }
#endif
  return std::any_of(s.chars, s.chars + s.length, isDigit);
}

void setBand(QsoFields& q) {
  q.band = bandOfCode(q.bandCode.view());
  if (q.band == 0) {
    q.frequency.length = 0;
    return;
  }
  std::memcpy(q.frequency.chars, kFrequencyWords.text[q.band - 1], 8);
  q.frequency.length = static_cast<std::uint8_t>(kBandTable[q.band - 1].frequency.size());
}

}  // namespace

QsoFields decodeQso(const ShortText& line, const MaskColumns& plan) {
  // One pass over the mask's runs cuts all nine fields; each is then
  // brought into its normal form.
  QsoFields q;
  ShortText date, time;
  const int lineLength = line.size();
  // One whole move per field where the mask allows it (a whole run of a
  // 20,000-QSO log: 13 % fewer instructions than the cut of each run, callgrind).
  if (plan.oneRunEach && plan.shortRuns && lineLength >= plan.lineColumns) {
    // The usual case: every field is one run of at most 16 columns, and the
    // line holds them all. The columns the mask covers, and 16 zeros after
    // them, so that each field goes as one 16-byte move; its first 16 places
    // then hold known bytes, past its end the columns that follow it.
    Room<kMaxText> columns;
    copyBytes(columns.chars, line.chars, static_cast<std::size_t>(plan.lineColumns));
    std::memset(columns.chars + plan.lineColumns, 0, kMoveSlack);
    auto cut = [&](ShortText& field, int digit) {
      const MaskColumns::Run& run = plan.runOf[digit];
      std::memcpy(field.chars, columns.chars + run.start, kMoveSlack);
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
      const MaskColumns::Run& run = plan.runs[r];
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
  q.txNumberDigit = holdsDigit(q.txNumber);
  zeroBlanksCutField(q.txNumber);
  upperCutField(q.callsign);
  upperCutField(q.txCode);
  zeroBlanksCutField(q.rxNumber);
  upperCutField(q.rxCode);
  setBand(q);
  return q;
}

}  // namespace qv
