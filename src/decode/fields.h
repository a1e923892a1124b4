// Cutting a log line into QSO fields by the column mask and bringing each
// field into its normal form. Pure: results depend on the line and the mask
// alone, and nothing fails.
#pragma once

#include <cstdint>

#include "base/short_text.h"
#include "contest/field_model.h"

namespace qv {

struct QsoFields {
  ShortText bandCode, mode, date, time, txNumber, callsign, txCode, rxNumber, rxCode;
  ShortText frequency;
  int band = 0;                // the BandIndex 1..6 of the frequency; 0 for none
  bool txNumberDigit = false;  // the sent number's columns hold a digit
  ShortText dateTime;          // date, a blank and time; set by the dispatch
};

// All fields of one line, each in its normal form: the mode "SSB" becomes
// "PH" and "CW " "CW"; the date "dd-Mon-yy" becomes "20yy-mm-dd" (an unknown
// month name gives month "00"); the time "hh:mm" becomes "hhmm"; the numbers
// have their blanks made "0"; callsign and codes are upper case; the
// frequency is the band code's, empty for a code that is none of the six.
QsoFields decodeQso(const ShortText& line, const MaskColumns& plan);

}  // namespace qv
