#include "forms/adif.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

enum Field { kBand, kFreq, kMode, kQsoDate, kTimeOn, kStx, kStxString, kCall, kSrx, kSrxString };
constexpr std::string_view kFieldNames[AdifReader::kFields] = {
    "BAND", "FREQ",       "MODE", "QSO_DATE", "TIME_ON",
    "STX",  "STX_STRING", "CALL", "SRX",      "SRX_STRING"};

// A name of up to 16 characters as two words, zero-filled, its a-z upper case.
constexpr std::uint64_t packedOf(std::string_view s, std::size_t from) {
  std::uint64_t w = 0;
  for (std::size_t i = from; i < s.size() && i < from + 8; ++i)
    w |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * (i - from));
  return w;
}
struct PackedNames {
  std::uint64_t a[AdifReader::kFields], b[AdifReader::kFields];
};
constexpr PackedNames kPackedNames = [] {
  PackedNames p{};
  for (int i = 0; i < AdifReader::kFields; ++i) {
    p.a[i] = packedOf(kFieldNames[i], 0);
    p.b[i] = packedOf(kFieldNames[i], 8);
  }
  return p;
}();
constexpr std::uint64_t kEoh = packedOf("EOH", 0), kEor = packedOf("EOR", 0);

// The used field of a name of up to 16 characters, -1 for any other. Names
// compared as packed words take 3 % fewer instructions for a whole run of a
// 20,000-QSO export than compared as texts, and packed as they are scanned
// 3 % fewer again (callgrind).
int fieldOf(std::uint64_t a, std::uint64_t b) {
  for (int i = 0; i < AdifReader::kFields; ++i) {
    if (kPackedNames.a[i] == a && kPackedNames.b[i] == b) return i;
  }
  return -1;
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
      upper[c] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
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

// The eight bytes of `w` with their a-z made upper case, all at once.
std::uint64_t upperWord(std::uint64_t w) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t low = w & ~kHigh;
  const std::uint64_t fromA = low + 0x1F1F1F1F1F1F1F1Full;  // high bit set from 'a' on
  const std::uint64_t pastZ = low + 0x0505050505050505ull;  // high bit set past 'z'
  const std::uint64_t lower = fromA & ~pastZ & ~w & kHigh;
  return w - (lower >> 2);
}

// The name of `n` characters at `p`, packed into the reader as the
// character-wise steps would pack it.
void packName(AdifReader& r, const char* p, std::size_t n) {
  char bytes[16] = {};
  std::memcpy(bytes, p, std::min<std::size_t>(n, 16));
  std::uint64_t a = 0, b = 0;
  std::memcpy(&a, bytes, 8);
  std::memcpy(&b, bytes + 8, 8);
  r.nameA = upperWord(a);
  r.nameB = upperWord(b);
  r.nameLength = static_cast<std::uint32_t>(n);
}

void endWord(ValueScan& v) {
  if (v.wordHead.empty()) return;
  if (v.wordDigits) {
    // A longer number keeps its last characters.
    v.lastNumberWord = v.wordLonger ? v.wordTail : v.wordHead;
  } else if (v.wordLetter && !(v.wordReport && v.wordN)) {
    v.lastCodeWord = v.wordHead;  // a longer text its first
  }
  v.wordHead.length = 0;
  v.wordTail.length = 0;
  v.wordLonger = false;
  v.wordDigits = v.wordReport = true;
  v.wordLetter = v.wordN = false;
}

QsoRecord recordOf(const AdifReader& r) {
  QsoRecord q;
  // The fields of this QSO; one of an earlier QSO is absent here.
  static const ValueScan kAbsent{};
  const ValueScan* v[AdifReader::kFields];
  for (int i = 0; i < AdifReader::kFields; ++i)
    v[i] = r.generationOf[i] == r.generation ? &r.values[i] : &kAbsent;
  // BAND, else FREQ in MHz.
  if (v[kBand]->present) {
    q.band = forms::bandOfName(v[kBand]->text().view());
  } else if (v[kFreq]->present) {
    q.band = forms::bandOfFrequency(v[kFreq]->text().view(), 1000);
  }
  q.mode = forms::upper(v[kMode]->text().view());
  const ShortText date = v[kQsoDate]->text();
  if (date.size() == 8 && forms::allDigits(date.view())) {
    q.date = forms::dateText(date.view().substr(0, 4), date.view().substr(4, 2),
                             date.view().substr(6, 2));
  }
  const ShortText time = v[kTimeOn]->text();
  if ((time.size() == 4 || time.size() == 6) && forms::allDigits(time.view())) {
    q.time.assign(time.view().substr(0, 2));
    q.time.push(':');
    q.time.append(time.view().substr(2, 2));
  }
  q.sentNumber = v[kStx]->present ? v[kStx]->lastCharacters() : v[kStxString]->lastNumberWord;
  q.callsign = forms::upper(v[kCall]->text().view());
  q.sentCode = forms::upper(v[kStxString]->lastCodeWord.view());
  const ShortText received =
      v[kSrx]->present ? v[kSrx]->lastCharacters() : v[kSrxString]->lastNumberWord;
  const ShortText receivedCode = forms::upper(v[kSrxString]->lastCodeWord.view());
  // The received exchange only whole.
  if (!received.empty() && !receivedCode.empty()) {
    q.receivedNumber = received;
    q.receivedCode = receivedCode;
  }
  return q;
}

void endOfRecord(AdifReader& r, const std::function<void(const QsoRecord&)>& onQso) {
  if (!r.inHeader) {
    ++r.qsosSeen;
    // Each field was finished where its data ended.
    const QsoRecord q = recordOf(r);
    if (q.band != 0 && !q.callsign.empty()) onQso(q);
  }
  // The next QSO starts with no field (a whole run of a 20,000-QSO export: 2 %
  // fewer instructions than emptying every field, callgrind).
  ++r.generation;
}

// A tag that is complete at its ">": a field, <EOH> or <EOR>.
void endOfTag(AdifReader& r, const std::function<void(const QsoRecord&)>& onQso) {
  if (r.state == AdifReader::State::Name) {
    r.state = AdifReader::State::Text;
    if (r.nameLength != 3) return;
    if (r.nameA == kEoh) r.inHeader = false;
    if (r.nameA == kEor) endOfRecord(r, onQso);
    return;
  }
  // A field: its data follows.
  r.field = r.inHeader || r.nameLength > 16 ? -1 : fieldOf(r.nameA, r.nameB);
  if (r.field >= 0) {
    ValueScan& v = r.values[r.field];
    v.reset();  // the later one holds
    r.generationOf[r.field] = r.generation;
    v.words = r.field == kStxString || r.field == kSrxString;
  }
  r.remaining = r.length;
  r.state = r.remaining == 0 ? AdifReader::State::Text : AdifReader::State::Data;
}

void endOfTag(AdifReader& r, const std::function<void(const QsoRecord&)>& onQso);
void startTag(AdifReader& r);

// Reads the tag whose "<" stands before `at` when `bytes` hold it up to its
// ">", as the character-wise states would; gives the characters read after
// the "<", or 0 (nothing read) when the bytes end inside it or another "<"
// comes first, which the states then take.
std::size_t readWholeTag(AdifReader& r, std::string_view bytes, std::size_t at,
                         const std::function<void(const QsoRecord&)>& onQso) {
  const char* p = bytes.data() + at;
  const char* end = bytes.data() + bytes.size();
  // The name, then packed upper-cased at once (a whole run of a 20,000-QSO
  // export: 1 % fewer instructions than a character at a time, callgrind).
  const char* name = p;
  while (p < end && !kNameBytes.stop[static_cast<unsigned char>(*p)])
    ++p;
  if (p == end || *p == '<') {
    startTag(r);
    return 0;
  }
  packName(r, name, static_cast<std::size_t>(p - name));
  if (*p == '>') {
    endOfTag(r, onQso);  // <EOH>, <EOR> or text
    return static_cast<std::size_t>(p + 1 - (bytes.data() + at));
  }
  if (r.nameLength == 0) {
    r.state = AdifReader::State::Text;
    return static_cast<std::size_t>(p + 1 - (bytes.data() + at));
  }
  ++p;  // the ":"
  const char* digits = p;
  while (p < end && *p >= '0' && *p <= '9') {
    r.length = r.length > (std::uint64_t{1} << 58) ? r.length : r.length * 10 + (*p - '0');
    ++p;
  }
  r.digits = static_cast<std::uint32_t>(p - digits);
  if (p == end) {
    startTag(r);
    return 0;
  }
  if (r.digits > 0 && *p == ':') {
    const char* type = ++p;
    while (p < end && *p != ':' && *p != '>' && *p != '<')
      ++p;
    if (p == end || *p == '<') {
      startTag(r);
      return 0;
    }
    if (*p == '>' && p > type) {
      r.state = AdifReader::State::Type;
      endOfTag(r, onQso);
      return static_cast<std::size_t>(p + 1 - (bytes.data() + at));
    }
  } else if (r.digits > 0 && *p == '>') {
    r.state = AdifReader::State::Length;
    endOfTag(r, onQso);
    return static_cast<std::size_t>(p + 1 - (bytes.data() + at));
  } else if (*p == '<') {
    startTag(r);
    return 0;
  }
  // No field, and not EOH or EOR: what was read is text.
  r.state = AdifReader::State::Text;
  return static_cast<std::size_t>(p + 1 - (bytes.data() + at));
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
  const bool digit = c >= '0' && c <= '9';
  const bool n = c == 'N' || c == 'n';
  wordDigits = wordDigits && digit;
  wordLetter = wordLetter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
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

void ValueScan::reset() {
  present = longer = false;
  head.length = 0;
  pendingBlanks = 0;
  tailCount = 0;
  wordHead.length = wordTail.length = 0;
  wordLonger = false;
  wordDigits = wordReport = true;
  wordLetter = wordN = false;
  lastNumberWord.length = lastCodeWord.length = 0;
}

void ValueScan::finish() {
  if (words) endWord(*this);
  pendingBlanks = 0;
}

const ShortText& ValueScan::text() const {
  return head;
}

ShortText ValueScan::lastCharacters() const {
  if (!longer) return head;
  ShortText out;
  for (std::uint64_t i = tailCount - kMaxText; i < tailCount; ++i)
    out.chars[out.length++] = tail[i & 255];
  return out;
}

namespace {

using OnQso = std::function<void(const QsoRecord&)>;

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
      if (c >= '0' && c <= '9') {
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

// The text up to the next tag, and that tag when the bytes hold it whole;
// gives the place of the last byte read.
std::size_t stepInText(AdifReader& r, std::string_view bytes, std::size_t i, const OnQso& onQso) {
  // Text between the tags is passed over, up to the next "<".
  const void* open = std::memchr(bytes.data() + i, '<', bytes.size() - i);
  if (open == nullptr) return bytes.size();
  i = static_cast<std::size_t>(static_cast<const char*>(open) - bytes.data());
  startTag(r);
  // A tag that these bytes hold whole is read at once (a whole run of a
  // 20,000-QSO export: 4 % fewer instructions than a character at a time,
  // callgrind); one the bytes end inside goes on a character at a time.
  return i + readWholeTag(r, bytes, i + 1, onQso);
}

// As much of a field's data as the bytes from `i` hold; gives the place of
// the last byte read.
std::size_t stepInData(AdifReader& r, std::string_view bytes, std::size_t i) {
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(r.remaining, bytes.size() - i));
  if (r.field >= 0) r.values[r.field].addAll(bytes.substr(i, n));
  r.remaining -= n;
  if (r.remaining == 0) {
    if (r.field >= 0) r.values[r.field].finish();
    r.state = AdifReader::State::Text;
  }
  return i + n - 1;
}

}  // namespace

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

}  // namespace qv
