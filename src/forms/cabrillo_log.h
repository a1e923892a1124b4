// Cabrillo logs read in lines: a line whose first four characters are "QSO:"
// (any case) is a QSO, every other line is passed over.
#pragma once

#include "base/short_text.h"
#include "forms/qso_record.h"

namespace qv {

inline constexpr int kMostWords = kMaxText;

// The words of `s`, runs of characters other than blanks and tabs, as a QSO
// line's are read: inside a word every other byte below 32 becomes a blank
// (in `copy`, which has room for as many bytes as `s`, where such words then
// point), the word loses its leading and trailing blanks, and a word left
// empty is no word. Gives their number.
int cabrilloWords(std::string_view s, char* copy, std::string_view (&words)[kMostWords]);

// True for a QSO line: its first four characters are "QSO:" in any case.
bool isCabrilloQsoLine(const ShortText& line);

// The QSO of a Cabrillo line: its words after "QSO:" are the frequency in kHz,
// the mode, the date (yyyy-mm-dd) and the time (hhmm), then the sent call and
// exchange and the received call and exchange, half and half (a last word "0"
// or "1" of an odd number is the transmitter's and left out); inside a word a
// byte below 32 is a blank, and a word of blanks alone is none. False for a line
// that is no QSO line, has fewer than two words after the time, or whose
// frequency lies on none of the six bands.
bool cabrilloQso(const ShortText& line, QsoRecord& q);

}  // namespace qv
