#include "forms/adif.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

enum Field { kBand, kFreq, kMode, kQsoDate, kTimeOn, kStx, kStxString, kCall, kSrx, kSrxString };
constexpr std::string_view kFieldNames[AdifReader::kFields] = {
    "BAND", "FREQ",       "MODE", "QSO_DATE", "TIME_ON",
    "STX",  "STX_STRING", "CALL", "SRX",      "SRX_STRING"};

int fieldOf(std::string_view upperName) {
  for (int i = 0; i < AdifReader::kFields; ++i) {
    if (kFieldNames[i] == upperName) return i;
  }
  return -1;
}

char upperOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

void endWord(ValueScan& v) {
  if (v.wordHead.empty()) return;
  if (v.wordDigits) {
    v.lastNumberWord = v.wordTail;  // a longer number keeps its last characters
  } else if (v.wordLetter && !(v.wordReport && v.wordN)) {
    v.lastCodeWord = v.wordHead;  // a longer text its first
  }
  v.wordHead.length = 0;
  v.wordTail.length = 0;
  v.wordDigits = v.wordReport = true;
  v.wordLetter = v.wordN = false;
}

// The field's value is over: the QSO's records keep it.
void pushTail(ValueScan& v, char c) {
  v.tail[v.tailCount % kMaxText] = c;
  ++v.tailCount;
}

QsoRecord recordOf(const AdifReader& r) {
  QsoRecord q;
  const ValueScan* v = r.values;
  // BAND, else FREQ in MHz.
  if (v[kBand].present) {
    q.band = forms::bandOfName(v[kBand].text().view());
  } else if (v[kFreq].present) {
    q.band = forms::bandOfFrequency(v[kFreq].text().view(), 1000);
  }
  q.mode = forms::upper(v[kMode].text().view());
  const ShortText date = v[kQsoDate].text();
  if (date.size() == 8 && forms::allDigits(date.view())) {
    q.date = forms::dateText(date.view().substr(0, 4), date.view().substr(4, 2),
                             date.view().substr(6, 2));
  }
  const ShortText time = v[kTimeOn].text();
  if ((time.size() == 4 || time.size() == 6) && forms::allDigits(time.view())) {
    q.time.assign(time.view().substr(0, 2));
    q.time.push(':');
    q.time.append(time.view().substr(2, 2));
  }
  q.sentNumber = v[kStx].present ? v[kStx].lastCharacters() : v[kStxString].lastNumberWord;
  q.callsign = forms::upper(v[kCall].text().view());
  q.sentCode = forms::upper(v[kStxString].lastCodeWord.view());
  const ShortText received =
      v[kSrx].present ? v[kSrx].lastCharacters() : v[kSrxString].lastNumberWord;
  const ShortText receivedCode = forms::upper(v[kSrxString].lastCodeWord.view());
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
    for (ValueScan& v : r.values)
      v.finish();
    const QsoRecord q = recordOf(r);
    if (q.band != 0 && !q.callsign.empty()) onQso(q);
  }
  for (ValueScan& v : r.values)
    v = ValueScan{};
}

// A tag that is complete at its ">": a field, <EOH> or <EOR>.
void endOfTag(AdifReader& r, const std::function<void(const QsoRecord&)>& onQso) {
  if (r.state == AdifReader::State::Name) {
    const std::string_view name(r.name, std::min<std::size_t>(r.nameLength, sizeof r.name));
    r.state = AdifReader::State::Text;
    if (r.nameLength != 3) return;
    if (name == "EOH") r.inHeader = false;
    if (name == "EOR") endOfRecord(r, onQso);
    return;
  }
  // A field: its data follows.
  const std::string_view name(r.name, std::min<std::size_t>(r.nameLength, sizeof r.name));
  r.field = r.inHeader || r.nameLength > sizeof r.name ? -1 : fieldOf(name);
  if (r.field >= 0) r.values[r.field] = ValueScan{};  // the later one holds
  r.remaining = r.length;
  r.state = r.remaining == 0 ? AdifReader::State::Text : AdifReader::State::Data;
}

void startTag(AdifReader& r) {
  r.state = AdifReader::State::Name;
  r.nameLength = 0;
  r.length = 0;
  r.digits = 0;
  r.typeLength = 0;
}

}  // namespace

void ValueScan::add(char c) {
  if (static_cast<unsigned char>(c) < 32) c = ' ';
  if (c == ' ') {
    endWord(*this);
    if (present) ++pendingBlanks;
    return;
  }
  // The blanks inside the value, once a character follows them.
  for (; pendingBlanks > 0; --pendingBlanks) {
    if (head.size() < kMaxText) {
      head.push(' ');
    } else {
      longer = true;
    }
    pushTail(*this, ' ');
  }
  present = true;
  if (head.size() < kMaxText) {
    head.push(c);
  } else {
    longer = true;
  }
  pushTail(*this, c);
  if (wordHead.size() < kMaxText) wordHead.push(c);
  const bool digit = c >= '0' && c <= '9';
  const bool n = c == 'N' || c == 'n';
  wordDigits = wordDigits && digit;
  wordLetter = wordLetter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  wordReport = wordReport && (digit || n);
  wordN = wordN || n;
  // The word's last characters, moved along once it is longer than the room.
  if (wordTail.size() == kMaxText) {
    std::memmove(wordTail.chars, wordTail.chars + 1, kMaxText - 1);
    wordTail.chars[kMaxText - 1] = c;
  } else {
    wordTail.push(c);
  }
}

void ValueScan::finish() {
  endWord(*this);
  pendingBlanks = 0;
}

ShortText ValueScan::text() const {
  return head;
}

ShortText ValueScan::lastCharacters() const {
  ShortText out;
  const std::uint64_t n = std::min<std::uint64_t>(tailCount, kMaxText);
  for (std::uint64_t i = tailCount - n; i < tailCount; ++i)
    out.push(tail[i % kMaxText]);
  return out;
}

void readAdif(AdifReader& r, std::string_view bytes,
              const std::function<void(const QsoRecord&)>& onQso) {
  using State = AdifReader::State;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    switch (r.state) {
      case State::Leading:
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
        r.inHeader = c != '<';
        r.state = State::Text;
        [[fallthrough]];
      case State::Text:
        if (c == '<') startTag(r);
        break;
      case State::Name:
        if (c == '<') {
          startTag(r);
        } else if (c == '>') {
          endOfTag(r, onQso);
        } else if (c == ':') {
          r.state = r.nameLength == 0 ? State::Text : State::Length;
        } else {
          if (r.nameLength < sizeof r.name) r.name[r.nameLength] = upperOf(c);
          ++r.nameLength;
        }
        break;
      case State::Length:
        if (c >= '0' && c <= '9') {
          ++r.digits;
          // A length beyond any file's reads the rest of the file.
          r.length = r.length > (std::uint64_t{1} << 58) ? r.length : r.length * 10 + (c - '0');
        } else if (c == '<') {
          startTag(r);
        } else if (c == ':' && r.digits > 0) {
          r.state = State::Type;
        } else if (c == '>' && r.digits > 0) {
          endOfTag(r, onQso);
        } else {
          r.state = State::Text;
        }
        break;
      case State::Type:
        if (c == '<') {
          startTag(r);
        } else if (c == '>' && r.typeLength > 0) {
          endOfTag(r, onQso);
        } else if (c == ':' || c == '>') {
          r.state = State::Text;
        } else {
          ++r.typeLength;
        }
        break;
      case State::Data: {
        // As much of the data as these bytes hold, at once.
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(r.remaining, bytes.size() - i));
        if (r.field >= 0) {
          ValueScan& v = r.values[r.field];
          for (std::size_t k = 0; k < n; ++k)
            v.add(bytes[i + k]);
        }
        r.remaining -= n;
        i += n - 1;
        if (r.remaining == 0) {
          if (r.field >= 0) r.values[r.field].finish();
          r.state = State::Text;
        }
        break;
      }
    }
  }
}

}  // namespace qv
