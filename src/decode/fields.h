// Cutting a log line into QSO fields by the column mask and bringing each
// field into its normal form. Pure: results depend on the line and the mask
// alone, and nothing fails.
#pragma once

#include "base/short_text.h"

namespace qv {

struct QsoFields {
  ShortText bandCode, mode, date, time, txNumber, callsign, txCode, rxNumber, rxCode;
  ShortText frequency;
};

// The characters of `line` at the positions where `mask` holds `digit`, in
// column order; a position beyond the end of the line adds nothing.
ShortText extractField(const ShortText& line, const ShortText& mask, char digit);
// Every blank becomes "0".
ShortText zeroBlanks(const ShortText& s);

// "SSB" becomes "PH", "CW " becomes "CW"; anything else stays as cut.
ShortText decodeMode(const ShortText& line, const ShortText& mask);
// "dd-Mon-yy" becomes "20yy-mm-dd"; an unknown month name gives month "00".
ShortText decodeDate(const ShortText& line, const ShortText& mask);
// "hh:mm" becomes "hhmm".
ShortText decodeTime(const ShortText& line, const ShortText& mask);
// The frequency of the band code (mask digit 1), which goes to `bandCode`;
// empty for a code that is none of the six.
ShortText decodeFrequency(const ShortText& line, const ShortText& mask, ShortText& bandCode);
ShortText decodeCallsign(const ShortText& line, const ShortText& mask);
ShortText decodeTxCode(const ShortText& line, const ShortText& mask);
ShortText decodeRxCode(const ShortText& line, const ShortText& mask);
ShortText decodeTxNumber(const ShortText& line, const ShortText& mask);
ShortText decodeRxNumber(const ShortText& line, const ShortText& mask);

// All fields of one line.
QsoFields decodeQso(const ShortText& line, const ShortText& mask);

}  // namespace qv
