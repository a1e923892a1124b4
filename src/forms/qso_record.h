// A QSO of an ADIF or Cabrillo log, and the line it becomes in the run's
// mask, so that the passes read it as a line of the DOS logger.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/ascii.h"
#include "base/short_text.h"
#include "contest/field_model.h"

namespace qv {

// The mask of a run with an ADIF or Cabrillo log whose settings' mask lacks a
// field or that has no DOS logger's log (the check's runs among them).
inline constexpr std::string_view kFormsMask =
    "111222 333333333 44444 5555 666666666666 77 8888 99";

// The field texts of a QSO as they go into the columns of the mask's digits;
// an empty text leaves its columns blank.
struct QsoRecord {
  int band = 0;          // BandIndex 1..6
  ShortText mode;        // as given, its a-z made upper case
  ShortText date;        // "dd-Mon-yy"
  ShortText time;        // "hh:mm"
  ShortText sentNumber;  // its last characters, when longer than 255
  ShortText callsign;    // upper case
  ShortText sentCode;    // upper case
  ShortText receivedNumber;
  ShortText receivedCode;  // upper case
};

// The line of `q` in the layout of `mask`: each field's text in the columns of
// its digit, in column order; a text left-aligned, a number (digits 5 and 8)
// right-aligned, each filled with blanks, a longer text keeping its first
// characters and a longer number its last; every other column a blank; the
// line ends after its last character that is not a blank, but never before
// the callsign's last column. The mode as Cabrillo names it: "CW"; for phone
// "SSB" where the mask gives it 3 or more columns, else "PH"; "RY" for RTTY;
// "DG" for any other. A received code without a received number is left out,
// so that the QSO reads as one without a whole exchange.
ShortText lineInMask(const QsoRecord& q, const ShortText& mask);

// lineInMask() by a layout made once; `cut` tells whether a field's text was
// longer than its columns.
ShortText lineInMask(const QsoRecord& q, const MaskColumns& layout, bool& cut);

// What the readers share.
namespace forms {

// The families of modes, as Cabrillo names them.
enum class ModeFamily : std::uint8_t { None, Cw, Phone, Rtty, Digital };
// The family of a mode in upper case: CW; SSB, USB, LSB, AM, FM or PH; RTTY
// or RY; any other; none for an empty one.
ModeFamily modeFamilyOf(std::string_view mode);
// The name of a family as Cabrillo names it: "CW", phone as "SSB" or "PH",
// "RY", "DG"; none for none.
inline std::string_view modeNameOf(ModeFamily family, std::string_view phone) {
  switch (family) {
    case ModeFamily::Cw:
      return "CW";
    case ModeFamily::Phone:
      return phone;
    case ModeFamily::Rtty:
      return "RY";
    case ModeFamily::Digital:
      return "DG";
    case ModeFamily::None:
      break;
  }
  return "";
}

// The BandIndex of a frequency in kHz, given as digits with perhaps a "." and
// a decimal part (`scale` 1000 for MHz), leading zeros as many as it has; 0
// for one outside the six bands.
int bandOfFrequency(std::string_view digits, int scale);
// The BandIndex of an ADIF band ("160m" ... "10m", any case); 0 for another.
int bandOfName(std::string_view band);
// "dd-Mon-yy" of a year, month and day; empty for a month outside 01-12.
ShortText dateText(std::string_view year, std::string_view month, std::string_view day);
// `out` becomes dateText(year, month, day).
void assignDate(ShortText& out, std::string_view year, std::string_view month,
                std::string_view day);
// True for a word that names a signal report in its CW short form (digits and
// the letter N only, with at least one N, as 5NN): neither a code nor a number.
bool isShortReport(std::string_view word);
// `out` becomes "hh:mm" of the first four digits of `digits`.
void assignTime(ShortText& out, std::string_view digits);

}  // namespace forms

}  // namespace qv
