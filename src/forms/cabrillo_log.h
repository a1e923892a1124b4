// Cabrillo logs read in lines: a line whose first four characters are "QSO:"
// (any case) is a QSO, every other line is passed over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/line_file.h"
#include "base/short_text.h"
#include "forms/qso_record.h"

namespace qv {

// The date and time words of a QSO line, as written.
struct CabrilloWhen {
  ShortText date, time;
};

// True for a QSO line: its first four characters are "QSO:" in any case.
bool isCabrilloQsoLine(const ShortText& line);

// The QSO of a Cabrillo line: its words after "QSO:" are the frequency in kHz,
// the mode, the date (yyyy-mm-dd) and the time (hhmm), then the sent call and
// exchange and the received call and exchange, half and half (a last word "0"
// or "1" of an odd number is the transmitter's and left out); inside a word a
// byte below 32 is a blank, and a word of blanks alone is none. False for a line
// that is no QSO line, has fewer than two words after the time, or whose
// frequency lies on none of the six bands; `when`, when given, gets the date and time
// words.
bool cabrilloQso(const ShortText& line, QsoRecord& q, CabrilloWhen* when = nullptr);

// The record's date ("dd-Mon-yy") and time ("hh:mm") of a QSO line's date
// (exactly yyyy-mm-dd, a month 01-12) and time (4 digits) words; blank where a
// word is not of its form.
void setCabrilloWhen(QsoRecord& q, std::string_view date, std::string_view time);

// True for a header line that begins with "CALLSIGN:" (any case); `station`
// then gets its first word, upper-cased (empty for a line without one).
bool callsignOfHeaderLine(std::string_view line, std::string& station);

// A QSO line of a Cabrillo log as the reader hands it on: its number among
// the file's QSO lines (from 1), whether it is read (cabrilloQso), and if so
// its record and its date and time words.
struct CabrilloQso {
  std::uint64_t number = 0;
  bool read = false;
  QsoRecord record;
  CabrilloWhen when;
};

// Reads the Cabrillo log open in `f` to its end, in lines: each line that is
// no QSO line (the header, "END-OF-LOG:") to `onHeader(line)`, each QSO line to
// `onQso(qso)`.
template <typename OnHeader, typename OnQso>
void readCabrilloLog(LineFile& f, OnHeader&& onHeader, OnQso&& onQso) {
  CabrilloQso qso;
  forEachLine(f, [&](const ShortText& line) {
    if (!isCabrilloQsoLine(line)) return onHeader(line);
    ++qso.number;
    qso.record = QsoRecord();
    qso.read = cabrilloQso(line, qso.record, &qso.when);
    onQso(static_cast<const CabrilloQso&>(qso));
  });
}

}  // namespace qv
