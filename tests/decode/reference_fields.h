// The fields of a log line decoded one at a time, the plain way: each field
// cut by extractField() and brought into its normal form with the short-text
// operations. The program's one-pass decoding must give the same fields.
#pragma once

#include "base/short_text.h"
#include "decode/fields.h"

namespace qvtest {

using qv::ShortText;

// The characters of `line` at the positions where `mask` holds `digit`, in
// column order; a position beyond the end of the line adds nothing.
ShortText extractField(const ShortText& line, const ShortText& mask, char digit);
// Every blank becomes "0".
ShortText zeroBlanks(const ShortText& s);

ShortText decodeMode(const ShortText& line, const ShortText& mask);
ShortText decodeDate(const ShortText& line, const ShortText& mask);
ShortText decodeTime(const ShortText& line, const ShortText& mask);
// The frequency of the band code, which goes to `bandCode`.
ShortText decodeFrequency(const ShortText& line, const ShortText& mask, ShortText& bandCode);
ShortText decodeCallsign(const ShortText& line, const ShortText& mask);
ShortText decodeTxCode(const ShortText& line, const ShortText& mask);
ShortText decodeRxCode(const ShortText& line, const ShortText& mask);
ShortText decodeTxNumber(const ShortText& line, const ShortText& mask);
ShortText decodeRxNumber(const ShortText& line, const ShortText& mask);

// The program's decoding of `line` with the plan of `mask`.
inline qv::QsoFields decodeWithMask(const ShortText& line, const ShortText& mask) {
  return qv::decodeQso(line, qv::columnsOf(mask));
}

}  // namespace qvtest
