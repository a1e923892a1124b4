#include "forms/adif.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/ascii.h"
#include "base/bytes16.h"

namespace qv {

namespace {

using OnQso = std::function<void(const QsoRecord&)>;

enum Field {
  kBand,
  kFreq,
  kMode,
  kQsoDate,
  kTimeOn,
  kStx,
  kStxString,
  kCall,
  kSrx,
  kSrxString,
  kStationCall
};
constexpr std::string_view kFieldNames[AdifReader::kFields] = {
    "BAND",       "FREQ", "MODE", "QSO_DATE",   "TIME_ON",         "STX",
    "STX_STRING", "CALL", "SRX",  "SRX_STRING", "STATION_CALLSIGN"};

// A name of up to 16 characters as two words, zero-filled, its a-z upper case.
constexpr std::uint64_t packedOf(std::string_view s, std::size_t from) {
  std::uint64_t w = 0;
  for (std::size_t i = from; i < s.size() && i < from + 8; ++i)
    w |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * (i - from));
  return w;
}
struct PackedNames {
  std::uint64_t a[AdifReader::kFields], b[AdifReader::kFields];
  std::size_t length[AdifReader::kFields];
};
constexpr PackedNames kPackedNames = [] {
  PackedNames p{};
  for (int i = 0; i < AdifReader::kFields; ++i) {
    p.a[i] = packedOf(kFieldNames[i], 0);
    p.b[i] = packedOf(kFieldNames[i], 8);
    p.length[i] = kFieldNames[i].size();
  }
  return p;
}();
constexpr std::uint64_t kEoh = packedOf("EOH", 0), kEor = packedOf("EOR", 0);

// The used fields by a hash of their packed names: a table of 32 places and
// the first multiplier that gives each field a place of its own.
constexpr int kFieldPlaces = 32;
constexpr unsigned placeOf(std::uint64_t a, std::uint64_t b, std::uint64_t multiplier) {
  return static_cast<unsigned>(((a ^ (b * 31)) * multiplier) >> 59);
}
struct FieldPlaces {
  std::uint64_t multiplier = 0;
  std::int8_t field[kFieldPlaces] = {};
};
constexpr FieldPlaces kFieldPlacesOfNames = [] {
  for (std::uint64_t k = 0x9E3779B97F4A7C15ull;; k += 0x3C6EF372FE94F82Aull) {
    FieldPlaces p;
    p.multiplier = k;
    for (auto& f : p.field)
      f = -1;
    bool clash = false;
    for (int i = 0; i < AdifReader::kFields && !clash; ++i) {
      const unsigned place = placeOf(kPackedNames.a[i], kPackedNames.b[i], k);
      clash = p.field[place] >= 0;
      p.field[place] = static_cast<std::int8_t>(i);
    }
    if (!clash) return p;
  }
}();

// The used field of a name of up to 16 characters, -1 for any other. Names
// compared as packed words take 3 % fewer instructions for a whole run of a
// 20,000-QSO export than compared as texts, and packed as they are scanned
// 3 % fewer again; found by their hash, 2.5 % fewer than compared with each
// field in turn (callgrind).
// The length counts too: a NUL packs as the zeros after a shorter name. Put
// in place where it is called (as a call, the length's test cost a whole run
// of a 100,000-QSO export 1.3 % more instructions, callgrind).
[[gnu::always_inline]] inline int fieldOf(std::uint64_t a, std::uint64_t b, std::size_t length) {
  const int f = kFieldPlacesOfNames.field[placeOf(a, b, kFieldPlacesOfNames.multiplier)];
  return f >= 0 && kPackedNames.a[f] == a && kPackedNames.b[f] == b &&
                 kPackedNames.length[f] == length
             ? f
             : -1;
}

// The characters that end a tag's name or type: ":", ">" and "<", and the
// upper case of each byte, looked up as the name is scanned (the stops looked
// up: 3 % fewer instructions for a whole run of a 20,000-QSO export than
// compared one by one, callgrind).
struct NameBytes {
  bool stop[256] = {};
  std::uint8_t upper[256] = {};
  constexpr NameBytes() {
    for (const unsigned char c : {':', '>', '<'})
      stop[c] = true;
    for (int c = 0; c < 256; ++c)
      upper[c] = static_cast<std::uint8_t>(upperChar(static_cast<char>(c)));
  }
};
constexpr NameBytes kNameBytes;

// One more character of the tag's name.
inline void addNameCharacter(AdifReader& r, char c) {
  const std::uint64_t u = kNameBytes.upper[static_cast<unsigned char>(c)];
  if (r.nameLength < 8) {
    r.nameA |= u << (8 * r.nameLength);
  } else if (r.nameLength < 16) {
    r.nameB |= u << (8 * (r.nameLength - 8));
  }
  ++r.nameLength;
}

// The name of `n` characters at `p`, packed as the character-wise steps
// would pack it.
void packName(const char* p, std::size_t n, std::uint64_t& nameA, std::uint64_t& nameB) {
  char bytes[16] = {};
  std::memcpy(bytes, p, std::min<std::size_t>(n, 16));
  std::uint64_t a = 0, b = 0;
  std::memcpy(&a, bytes, 8);
  std::memcpy(&b, bytes + 8, 8);
  nameA = upperWord(a);
  nameB = upperWord(b);
}

#if QV_BYTES16
// The name that starts at `p`, where 16 bytes may be read: packed upper-cased
// as far as its first 16 characters go; gives its length, or
// 16 when it goes on past them. Sixteen bytes at once: a whole run of a
// 100,000-QSO export takes 6.6 % fewer instructions than scanned and packed
// a byte at a time (callgrind).
inline std::size_t scanName16(const char* p, std::uint64_t& nameA, std::uint64_t& nameB) {
  const __m128i block = load16(p);
  const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(':')),
                                                  _mm_cmpeq_epi8(block, _mm_set1_epi8('>'))),
                                     _mm_cmpeq_epi8(block, _mm_set1_epi8('<')));
  const auto found = static_cast<unsigned>(_mm_movemask_epi8(stops));
  const std::size_t n = found != 0 ? static_cast<std::size_t>(__builtin_ctz(found)) : 16;
  // Only the name's own bytes; the rest zero.
  const __m128i name = firstBytes16(upperCase16(block), n);
  nameA = static_cast<std::uint64_t>(_mm_cvtsi128_si64(name));
  nameB = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(name, name)));
  return n;
}
#endif

void endWord(ValueScan& v) {
  if (v.wordHead.empty()) return;
  if (v.wordDigits) {
    // A longer number keeps its last characters.
    v.lastNumberWord.assign(v.wordLonger ? v.wordTail.view() : v.wordHead.view());
  } else if (v.wordLetter && !(v.wordReport && v.wordN)) {
    v.lastCodeWord.assign(v.wordHead.view());  // a longer text its first
  }
  v.wordHead.length = 0;
  v.wordTail.length = 0;
  v.wordLonger = false;
  v.wordDigits = v.wordReport = true;
  v.wordLetter = v.wordN = false;
}

// The QSO of the fields read, each text put straight into its place (4.1 %
// fewer instructions for a whole run of a 100,000-QSO export than a record
// made apart and then copied, callgrind).
void recordOf(const AdifReader& r, QsoRecord& q) {
  // The fields of this QSO; one of an earlier QSO is absent here.
  static const ValueScan kAbsent{};
  const ValueScan* v[AdifReader::kFields];
  for (int i = 0; i < AdifReader::kFields; ++i)
    v[i] = r.generationOf[i] == r.generation ? &r.values[i] : &kAbsent;
  // BAND, else FREQ in MHz.
  q.band = 0;
  if (v[kBand]->present) {
    q.band = forms::bandOfName(v[kBand]->text().view());
  } else if (v[kFreq]->present) {
    q.band = forms::bandOfFrequency(v[kFreq]->text().view(), 1000);
  }
  assignUpper(q.callsign, v[kCall]->text());
  if (q.band == 0 || q.callsign.empty()) return;
  assignUpper(q.mode, v[kMode]->text());
  const std::string_view date = v[kQsoDate]->text().view();
  q.date.length = 0;
  if (date.size() == 8 && allDigits(date)) {
    forms::assignDate(q.date, date.substr(0, 4), date.substr(4, 2), date.substr(6, 2));
  }
  const std::string_view time = v[kTimeOn]->text().view();
  q.time.length = 0;
  if ((time.size() == 4 || time.size() == 6) && allDigits(time)) forms::assignTime(q.time, time);
  if (v[kStx]->present) {
    v[kStx]->lastCharacters(q.sentNumber);
  } else {
    q.sentNumber.assign(v[kStxString]->lastNumberWord.view());
  }
  assignUpper(q.sentCode, v[kStxString]->lastCodeWord);
  // The received exchange only whole.
  if (v[kSrx]->present) {
    v[kSrx]->lastCharacters(q.receivedNumber);
  } else {
    q.receivedNumber.assign(v[kSrxString]->lastNumberWord.view());
  }
  assignUpper(q.receivedCode, v[kSrxString]->lastCodeWord);
}

void endOfRecord(AdifReader& r, const OnQso& onQso) {
  if (!r.inHeader) {
    ++r.qsosSeen;
    // Each field was finished where its data ended.
    if (!r.stationFound && r.generationOf[kStationCall] == r.generation &&
        r.values[kStationCall].present) {
      r.stationFound = true;
      assignUpper(r.stationCall, r.values[kStationCall].text());
    }
    recordOf(r, r.record);
    if (r.record.band != 0 && !r.record.callsign.empty()) onQso(r.record);
  }
  // The next QSO starts with no field (a whole run of a 20,000-QSO export: 2 %
  // fewer instructions than emptying every field, callgrind).
  ++r.generation;
}

// A tag of a name alone, complete at its ">": <EOH>, <EOR> or text.
void endOfName(AdifReader& r, std::uint64_t nameA, std::size_t nameLength, const OnQso& onQso) {
  r.state = AdifReader::State::Text;
  if (nameLength != 3) return;
  if (nameA == kEoh) r.inHeader = false;
  if (nameA == kEor) endOfRecord(r, onQso);
}

// A field's tag, complete at its ">": its data follows. Put in place where it
// is called (0.9 % fewer instructions for a whole run of a 100,000-QSO export
// than called, callgrind).
[[gnu::always_inline]] inline void startField(AdifReader& r, std::uint64_t nameA,
                                              std::uint64_t nameB, std::size_t nameLength,
                                              std::uint64_t length) {
  r.field = r.inHeader || nameLength > 16 ? -1 : fieldOf(nameA, nameB, nameLength);
  if (r.field >= 0) {
    r.values[r.field].reset();  // the later one holds
    r.generationOf[r.field] = r.generation;
  }
  r.remaining = length;
  r.state = length == 0 ? AdifReader::State::Text : AdifReader::State::Data;
}

// A tag read a character at a time, complete at its ">".
void endOfTag(AdifReader& r, const OnQso& onQso) {
  if (r.state == AdifReader::State::Name) return endOfName(r, r.nameA, r.nameLength, onQso);
  startField(r, r.nameA, r.nameB, r.nameLength, r.length);
}

void startTag(AdifReader& r);

// A tag that the bytes end inside or that another "<" cuts short: nothing is
// read yet, and the states take it a character at a time.
std::size_t notWhole(AdifReader& r) {
  startTag(r);
  return 0;
}

// Reads the tag whose "<" stands before `at` when `bytes` hold it up to its
// ">", as the character-wise states would; gives the characters read after
// the "<", or 0 (nothing read) when the bytes end inside it or another "<"
// comes first, which the states then take. What it finds is kept in locals
// and handed on only at the tag's end (1.8 % fewer instructions for a whole
// run of a 100,000-QSO export than kept in the reader as it goes, callgrind).
std::size_t readWholeTag(AdifReader& r, std::string_view bytes, std::size_t at,
                         const OnQso& onQso) {
  const char* const start = bytes.data() + at;
  const char* const end = bytes.data() + bytes.size();
  const char* p = start;
  const auto readTo = [start](const char* last) {
    return static_cast<std::size_t>(last + 1 - start);
  };
  // The name, then packed upper-cased at once (a whole run of a 20,000-QSO
  // export: 1 % fewer instructions than a character at a time, callgrind).
  std::uint64_t nameA = 0, nameB = 0;
  bool packed = false;
#if QV_BYTES16
  if (end - p >= 16) {
    p += scanName16(p, nameA, nameB);
    packed = true;
  }
#endif
  while (p < end && !kNameBytes.stop[static_cast<unsigned char>(*p)])
    ++p;
  if (p == end || *p == '<') return notWhole(r);
  const auto nameLength = static_cast<std::size_t>(p - start);
  if (!packed) packName(start, nameLength, nameA, nameB);
  if (*p == '>') {
    endOfName(r, nameA, nameLength, onQso);
    return readTo(p);
  }
  if (nameLength == 0) {
    r.state = AdifReader::State::Text;
    return readTo(p);
  }
  ++p;  // the ":"
  const char* digits = p;
  std::uint64_t length = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    // A length beyond any file's reads the rest of the file.
    length = length > (std::uint64_t{1} << 58) ? length : length * 10 + (*p - '0');
    ++p;
  }
  if (p == end) return notWhole(r);
  const bool anyDigit = p > digits;
  if (anyDigit && *p == ':') {
    const char* type = ++p;
    while (p < end && *p != ':' && *p != '>' && *p != '<')
      ++p;
    if (p == end || *p == '<') return notWhole(r);
    if (*p == '>' && p > type) {
      startField(r, nameA, nameB, nameLength, length);
      return readTo(p);
    }
  } else if (anyDigit && *p == '>') {
    startField(r, nameA, nameB, nameLength, length);
    return readTo(p);
  } else if (*p == '<') {
    return notWhole(r);
  }
  // No field, and not EOH or EOR: what was read is text.
  r.state = AdifReader::State::Text;
  return readTo(p);
}

void startTag(AdifReader& r) {
  r.state = AdifReader::State::Name;
  r.nameLength = 0;
  r.nameA = r.nameB = 0;
  r.length = 0;
  r.digits = 0;
  r.typeLength = 0;
}

}  // namespace

void ValueScan::add(char c) {
  if (static_cast<unsigned char>(c) <= 32) {
    if (c == ' ' || static_cast<unsigned char>(c) < 32) {
      if (words) endWord(*this);
      if (present) ++pendingBlanks;
      return;
    }
  }
  // The blanks inside the value, once a character follows them.
  for (; pendingBlanks > 0; --pendingBlanks)
    keep(' ');
  present = true;
  keep(c);
  if (!words) return;
  if (wordHead.size() < kMaxText) {
    wordHead.chars[wordHead.length++] = c;
  } else {
    // The word's last characters, moved along once it is longer than its head.
    if (!wordLonger) wordTail = wordHead;
    wordLonger = true;
    std::memmove(wordTail.chars, wordTail.chars + 1, kMaxText - 1);
    wordTail.chars[kMaxText - 1] = c;
  }
  const bool digit = isDigit(c);
  const bool n = c == 'N' || c == 'n';
  wordDigits = wordDigits && digit;
  wordLetter = wordLetter || isLetter(c);
  wordReport = wordReport && (digit || n);
  wordN = wordN || n;
}

void ValueScan::addAll(std::string_view s) {
  if (words || longer) {
    for (char c : s)
      add(c);
    return;
  }
  // A value without words, while it fits its head (nearly every one; a whole
  // run of a 20,000-QSO export: 7 % fewer instructions than add() for each
  // character, measured with two smaller changes of the same step, callgrind).
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (static_cast<unsigned char>(c) <= 32) {
      if (present) ++pendingBlanks;
      continue;
    }
    if (pendingBlanks > 0 || head.size() == kMaxText) {
      for (; i < s.size(); ++i)
        add(s[i]);
      return;
    }
    present = true;
    head.chars[head.length++] = c;
  }
}

void ValueScan::keep(char c) {
  if (!longer) {
    if (head.size() < kMaxText) {
      head.chars[head.length++] = c;
      return;
    }
    // The head is full: the ring starts with it.
    longer = true;
    for (int i = 0; i < head.size(); ++i)
      tail[i] = head.chars[i];
    tailCount = static_cast<std::uint64_t>(head.size());
  }
  tail[tailCount++ & 255] = c;
}

void ValueScan::endWords() {
  endWord(*this);
}

const ShortText& ValueScan::text() const {
  return head;
}

void ValueScan::lastCharacters(ShortText& out) const {
  if (!longer) {
    out.assign(head.view());
    return;
  }
  out.length = 0;
  for (std::uint64_t i = tailCount - kMaxText; i < tailCount; ++i)
    out.chars[out.length++] = tail[i & 255];
}

namespace {

// One character of a tag that the bytes did not hold whole, in its name,
// length or type.
void stepInTag(AdifReader& r, char c, const OnQso& onQso) {
  using State = AdifReader::State;
  if (c == '<') return startTag(r);  // the "<" before was text
  switch (r.state) {
    case State::Name:
      if (c == '>') return endOfTag(r, onQso);
      if (c == ':') {
        r.state = r.nameLength == 0 ? State::Text : State::Length;
        return;
      }
      return addNameCharacter(r, c);
    case State::Length:
      if (isDigit(c)) {
        ++r.digits;
        // A length beyond any file's reads the rest of the file.
        r.length = r.length > (std::uint64_t{1} << 58) ? r.length : r.length * 10 + (c - '0');
        return;
      }
      if (c == ':' && r.digits > 0) {
        r.state = State::Type;
      } else if (c == '>' && r.digits > 0) {
        endOfTag(r, onQso);
      } else {
        r.state = State::Text;
      }
      return;
    default:  // State::Type
      if (c == '>' && r.typeLength > 0) return endOfTag(r, onQso);
      if (c == ':' || c == '>') {
        r.state = State::Text;
        return;
      }
      ++r.typeLength;
      return;
  }
}

// addAll() of the n (at most 16) characters at `p`, where 16 may be read; put
// in place where it is called (1.0 % fewer instructions for a whole run of a
// 100,000-QSO export than called, callgrind).
[[gnu::always_inline]] inline void addShort(ValueScan& v, const char* p, std::size_t n) {
#if QV_BYTES16
  // A first piece without a blank or a control character: its characters as
  // they are, in one move, and for a value of words that one word's kinds of
  // characters at once (a whole run of a 100,000-QSO export: 10.0 % fewer
  // instructions than addAll(), 2.9 % of them from the values of words,
  // callgrind).
  if (!v.present) {
    const __m128i block = load16(p);
    const __m128i blanks = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(32)), block);
    const unsigned own = (1u << n) - 1;
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(blanks)) & own;
    if (found == 0) {
      store16(v.head.chars, block);
      v.head.length = static_cast<std::uint8_t>(n);
      v.present = n > 0;
      if (!v.words || n == 0) return;
      // One word, whose kinds of characters are told at once too.
      store16(v.wordHead.chars, block);
      v.wordHead.length = static_cast<std::uint8_t>(n);
      const auto in = [&](char low, char high) {
        return static_cast<unsigned>(_mm_movemask_epi8(bytesIn16(block, low, high))) & own;
      };
      const unsigned digits = in('0', '9');
      const unsigned ns = in('N', 'N') | in('n', 'n');
      v.wordDigits = digits == own;
      v.wordLetter = (in('A', 'Z') | in('a', 'z')) != 0;
      v.wordReport = (digits | ns) == own;
      v.wordN = ns != 0;
      return;
    }
  }
#endif
  v.addAll(std::string_view(p, n));
}

// As much of a field's data as the bytes from `i` hold; gives the place of
// the last byte read. Put in place where it is called (2.3 % fewer
// instructions for a whole run of a 100,000-QSO export than called, callgrind).
[[gnu::always_inline]] inline std::size_t stepInData(AdifReader& r, std::string_view bytes,
                                                     std::size_t i) {
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(r.remaining, bytes.size() - i));
  if (r.field >= 0) {
    ValueScan& v = r.values[r.field];
    if (bytes.size() - i >= 16 && n <= 16) {
      addShort(v, bytes.data() + i, n);
    } else {
      v.addAll(bytes.substr(i, n));
    }
  }
  r.remaining -= n;
  if (r.remaining == 0) {
    if (r.field >= 0) r.values[r.field].finish();
    r.state = AdifReader::State::Text;
  }
  return i + n - 1;
}

// The text up to the next tag, and every tag and data after it that the
// bytes hold whole; gives the place of the last byte read.
std::size_t stepInText(AdifReader& r, std::string_view bytes, std::size_t i, const OnQso& onQso) {
  for (;;) {
    // Text between the tags is passed over, up to the next "<"; the tags of
    // an export mostly follow one another.
    if (bytes[i] != '<') {
      const void* open = std::memchr(bytes.data() + i, '<', bytes.size() - i);
      if (open == nullptr) return bytes.size();
      i = static_cast<std::size_t>(static_cast<const char*>(open) - bytes.data());
    }
    // A tag that these bytes hold whole is read at once (a whole run of a
    // 20,000-QSO export: 4 % fewer instructions than a character at a time,
    // callgrind); one the bytes end inside goes on a character at a time.
    const std::size_t read = readWholeTag(r, bytes, i + 1, onQso);
    if (read == 0) return i;
    i += read;
    // Its data too when the bytes hold all of it, and on to the next tag
    // (4.2 % fewer instructions for a whole run of a 100,000-QSO export than
    // one step of the reader each, callgrind).
    if (r.state == AdifReader::State::Data) {
      if (r.remaining >= bytes.size() - i) return i;
      i = stepInData(r, bytes, i + 1);
    }
    if (++i == bytes.size()) return i - 1;
  }
}

}  // namespace

AdifReader::AdifReader() {
  values[kStxString].words = values[kSrxString].words = true;
}

void readAdif(AdifReader& r, std::string_view bytes, const OnQso& onQso) {
  using State = AdifReader::State;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    switch (r.state) {
      case State::Leading:
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
        r.inHeader = c != '<';
        r.state = State::Text;
        i = stepInText(r, bytes, i, onQso);
        break;
      case State::Text:
        i = stepInText(r, bytes, i, onQso);
        break;
      case State::Data:
        i = stepInData(r, bytes, i);
        break;
      default:
        stepInTag(r, c, onQso);
        break;
    }
  }
}

std::size_t pastRecordEnd(std::string_view bytes, std::size_t from) {
  while (from < bytes.size()) {
    const void* open = std::memchr(bytes.data() + from, '<', bytes.size() - from);
    if (open == nullptr) return std::string_view::npos;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(open) - bytes.data());
    if (bytes.size() - at < 5) return std::string_view::npos;
    if (upperChar(bytes[at + 1]) == 'E' && upperChar(bytes[at + 2]) == 'O' &&
        upperChar(bytes[at + 3]) == 'R' && bytes[at + 4] == '>')
      return at + 5;
    from = at + 1;
  }
  return std::string_view::npos;
}

void startAfterRecord(AdifReader& r) {
  r.state = AdifReader::State::Text;
  r.inHeader = false;
  // No field is of the QSO being read; each is emptied as it is read.
  r.generation = 1;
  std::fill(std::begin(r.generationOf), std::end(r.generationOf), 0);
  r.qsosSeen = 0;
  r.stationFound = false;
  r.stationCall.length = 0;
}

bool atRecordStart(const AdifReader& r) {
  if (r.state != AdifReader::State::Text || r.inHeader) return false;
  for (const std::uint64_t g : r.generationOf)
    if (g == r.generation) return false;
  return true;
}

void carryOver(const AdifReader& r, AdifReader& later) {
  later.qsosSeen += r.qsosSeen;
  if (r.stationFound) {
    later.stationFound = true;
    later.stationCall = r.stationCall;
  }
}

}  // namespace qv
