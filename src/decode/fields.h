// Cutting a log line into QSO fields by the column mask and bringing each
// field into its normal form. Pure: results depend on the line and the mask
// alone, and nothing fails.
#pragma once

#include <cstdint>

#include "base/short_text.h"

namespace qv {

struct QsoFields {
  ShortText bandCode, mode, date, time, txNumber, callsign, txCode, rxNumber, rxCode;
  ShortText frequency;
  int band = 0;                // the BandIndex 1..6 of the frequency; 0 for none
  bool txNumberDigit = false;  // the sent number's columns hold a digit
  ShortText dateTime;          // date, a blank and time; set by the dispatch
};

// The mask as runs of neighbouring columns of one field digit, so that a line
// is cut with one copy per run. Made once for the mask of a run.
struct MaskPlan {
  int count = 0;
  struct Run {
    std::uint8_t start, length;  // 0-based column, number of columns
    std::uint8_t digit;
  } runs[kMaxText];
  // When no digit has more than one run: each digit's run (length 0 for
  // none), and the columns a line needs to hold all of them; whether no run
  // is longer than a whole move.
  bool oneRunEach = false;
  bool shortRuns = false;
  Run runOf[10] = {};
  int columns = 0;
};

MaskPlan planOf(const ShortText& mask);

// All fields of one line, each in its normal form: the mode "SSB" becomes
// "PH" and "CW " "CW"; the date "dd-Mon-yy" becomes "20yy-mm-dd" (an unknown
// month name gives month "00"); the time "hh:mm" becomes "hhmm"; the numbers
// have their blanks made "0"; callsign and codes are upper case; the
// frequency is the band code's, empty for a code that is none of the six.
QsoFields decodeQso(const ShortText& line, const MaskPlan& plan);

}  // namespace qv
