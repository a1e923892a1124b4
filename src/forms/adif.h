// ADIF logs (the amateur-radio data interchange format) read as bytes, in
// constant memory whatever the length of their fields: a header, when the
// first character is not "<", up to <EOH>; then fields <NAME:LENGTH> or
// <NAME:LENGTH:TYPE> followed by exactly LENGTH bytes, and <EOR> after each
// QSO. The bytes may come in pieces of any size.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/short_text.h"
#include "forms/qso_record.h"

namespace qv {

// What the reader keeps of one field's value: the first and the last 255
// characters of its text (every byte below 32 a blank, without its leading
// and trailing blanks), and of its words (runs of other characters than
// blanks) the last that is all digits and the last that holds a letter and is
// no CW signal report.
struct ValueScan {
  bool words = false;    // its words are wanted (the _STRING fields)
  bool present = false;  // a character other than a blank
  bool longer = false;   // more than the first 255 characters
  ShortText head;        // the first characters, from the first that is no blank
  std::uint32_t pendingBlanks = 0;
  // Once longer than its head: the last 256 characters, without trailing
  // blanks, as a ring; until then the head holds them.
  char tail[256];
  std::uint64_t tailCount = 0;
  // The word being read: its first and (once longer) its last characters, and
  // what it holds.
  ShortText wordHead, wordTail;
  bool wordLonger = false;
  bool wordDigits = true;   // only digits
  bool wordLetter = false;  // one of A-Z or a-z
  bool wordReport = true;   // only digits and N
  bool wordN = false;       // an N
  // The last words found: all digits, and holding a letter but no report.
  ShortText lastNumberWord, lastCodeWord;

  void add(char c);
  void addAll(std::string_view s);
  void keep(char c);
  // The value's end.
  void finish() {
    if (words) endWords();
    pendingBlanks = 0;
  }
  void endWords();
  // Empty again, as made; only the lengths and counts are cleared.
  void reset() {
    present = longer = false;
    head.length = 0;
    pendingBlanks = 0;
    tailCount = 0;
    if (!words) return;
    wordHead.length = wordTail.length = 0;
    wordLonger = false;
    wordDigits = wordReport = true;
    wordLetter = wordN = false;
    lastNumberWord.length = lastCodeWord.length = 0;
  }
  // The value's first characters, or its last for a number.
  const ShortText& text() const;
  void lastCharacters(ShortText& out) const;
};

struct AdifReader {
  AdifReader();  // marks the two fields whose words are wanted
  enum class State : std::uint8_t { Leading, Text, Name, Length, Type, Data };
  State state = State::Leading;
  bool inHeader = false;
  // The tag being read.
  std::uint64_t nameA = 0, nameB = 0;  // its first 16 characters, upper case, packed
  std::uint32_t nameLength = 0;
  std::uint64_t length = 0;
  std::uint32_t digits = 0;
  std::uint32_t typeLength = 0;
  // The data being read, and the field it belongs to (-1: one not used).
  std::uint64_t remaining = 0;
  int field = -1;
  // The fields of the QSO so far: BAND, FREQ, MODE, QSO_DATE, TIME_ON, STX,
  // STX_STRING, CALL, SRX, SRX_STRING, STATION_CALLSIGN.
  static constexpr int kFields = 11;
  ValueScan values[kFields];
  // A field belongs to the QSO being read when its generation is the
  // reader's; each <EOR> moves the reader's on.
  std::uint64_t generation = 1;
  std::uint64_t generationOf[kFields] = {};
  std::uint64_t qsosSeen = 0;  // every <EOR> after the header
  QsoRecord record;            // the last QSO made
  // The STATION_CALLSIGN of the first record that has one, upper-cased.
  bool stationFound = false;
  ShortText stationCall;
};

// Reads `bytes`; calls `onQso` with each QSO that an <EOR> ends and that has a
// callsign and one of the six bands.
void readAdif(AdifReader& r, std::string_view bytes,
              const std::function<void(const QsoRecord&)>& onQso);

// The bytes of a log can be read in parts on several readers at once, each
// part but the first from just after an <EOR>: a reader that stands where
// the part before ends reads on as a new reader made for it by
// startAfterRecord() would, when atRecordStart() holds of it. A cut that
// falls inside a field's data is found so, and the bytes after it are read
// again in order.

// The place just past the first "<EOR>" (in any case) at or after `from`;
// npos when there is none.
std::size_t pastRecordEnd(std::string_view bytes, std::size_t from);

// Makes `r` a reader of bytes that begin just after an <EOR> past the header,
// with no QSO seen.
void startAfterRecord(AdifReader& r);

// Whether `r` stands between tags, past the header, with no field of the QSO
// being read: where a reader made by startAfterRecord() stands.
bool atRecordStart(const AdifReader& r);

// Makes `later`, which read on from where `r` stands at a record's start,
// the reader of both: the QSOs both saw, the station of the first that named
// one.
void carryOver(const AdifReader& r, AdifReader& later);

}  // namespace qv
