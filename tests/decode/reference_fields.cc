/*
 * Decodes each field of a log line on its own, going over the columns once per field. Every
 * decoder first lets extractField() collect the columns of its digit and then, where the field has
 * a normal form, brings the text into it. Nothing is kept between calls, so the decoders can be
 * called in any order.
 */
#include "decode/reference_fields.h"

#include "contest/bands.h"
#include "contest/calendar.h"
#include "settings/settings.h"

namespace qvtest {

using namespace qv;

ShortText extractField(const ShortText& line, const ShortText& mask, char digit) {
  ShortText field;
  const int n = std::min(mask.size(), line.size());
  for (int i = 0; i < n; ++i) {
    if (mask.chars[i] == digit) field.push(line.chars[i]);
  }
  return field;
}

ShortText zeroBlanks(const ShortText& s) {
  ShortText out = s;
  for (int i = 0; i < out.size(); ++i) {
    if (out.chars[i] == ' ') out.chars[i] = '0';
  }
  return out;
}

ShortText decodeMode(const ShortText& line, const ShortText& mask) {
  ShortText mode = extractField(line, mask, '2');
  if (mode == ShortText("SSB")) mode = "PH";
  if (mode == ShortText("CW ")) mode = "CW";
  return mode;
}

// Positions in the field count from 1: in "07-Mar-09" the day is at 1, the month at 4 and the year
// at 8. The characters between them are not looked at, so "07/Mar/09" gives the same date.
ShortText decodeDate(const ShortText& line, const ShortText& mask) {
  const ShortText field = extractField(line, mask, '3');
  int month = 0;
  for (int m = 0; m < 12; ++m) {
    if (substring(field, 4, 3) == ShortText(kMonthNames[m])) month = m + 1;
  }
  ShortText monthText = intToText(month, 2);
  // A month not found stays 0 and comes out as "00"; 3 gives "03", and 10 to 12 keep their two
  // digits.
  if (month < 10) monthText = joinText("0", intToText(month, 0));
  return joinText(
      joinText(joinText(joinText("20", substring(field, 8, 2)), "-"), joinText(monthText, "-")),
      substring(field, 1, 2));
}

ShortText decodeTime(const ShortText& line, const ShortText& mask) {
  const ShortText field = extractField(line, mask, '4');
  return joinText(substring(field, 1, 2), substring(field, 4, 2));
}

ShortText decodeFrequency(const ShortText& line, const ShortText& mask, ShortText& bandCode) {
  // Set before the lookup, so the caller gets the code even when the table has no frequency for
  // it.
  bandCode = extractField(line, mask, '1');
  for (const Band& b : kBandTable) {
    if (bandCode == ShortText(b.bandCode)) return ShortText(b.frequency);
  }
  return ShortText();
}

ShortText decodeCallsign(const ShortText& line, const ShortText& mask) {
  return upperCase(extractField(line, mask, '6'));
}

ShortText decodeTxCode(const ShortText& line, const ShortText& mask) {
  return upperCase(extractField(line, mask, '7'));
}

ShortText decodeRxCode(const ShortText& line, const ShortText& mask) {
  return upperCase(extractField(line, mask, '9'));
}

ShortText decodeTxNumber(const ShortText& line, const ShortText& mask) {
  return zeroBlanks(extractField(line, mask, '5'));
}

ShortText decodeRxNumber(const ShortText& line, const ShortText& mask) {
  return zeroBlanks(extractField(line, mask, '8'));
}

}  // namespace qvtest
