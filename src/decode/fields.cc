#include "decode/fields.h"

#include "decode/band_table.h"
#include "settings/settings.h"

namespace qv {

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

ShortText decodeDate(const ShortText& line, const ShortText& mask) {
  const ShortText field = extractField(line, mask, '3');
  const ShortText monthName = substring(field, 4, 3);
  int month = 0;
  for (int i = 0; i < 12; ++i) {
    if (monthName == ShortText(kMonthNames[i])) month = i + 1;
  }
  ShortText monthText = intToText(month, 0);
  if (monthText.size() == 1) monthText = joinText("0", monthText);
  ShortText date = joinText("20", substring(field, 8, 2));
  date = joinText(date, "-");
  date = joinText(date, monthText);
  date = joinText(date, "-");
  return joinText(date, substring(field, 1, 2));
}

ShortText decodeTime(const ShortText& line, const ShortText& mask) {
  const ShortText field = extractField(line, mask, '4');
  return joinText(substring(field, 1, 2), substring(field, 4, 2));
}

ShortText decodeFrequency(const ShortText& line, const ShortText& mask, ShortText& bandCode) {
  bandCode = extractField(line, mask, '1');
  ShortText frequency;
  for (const Band& band : kBandTable) {
    if (bandCode == ShortText(band.bandCode)) frequency = band.frequency;
  }
  return frequency;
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

QsoFields decodeQso(const ShortText& line, const ShortText& mask) {
  QsoFields q;
  q.mode = decodeMode(line, mask);
  q.date = decodeDate(line, mask);
  q.time = decodeTime(line, mask);
  q.frequency = decodeFrequency(line, mask, q.bandCode);
  q.callsign = decodeCallsign(line, mask);
  q.txCode = decodeTxCode(line, mask);
  q.rxCode = decodeRxCode(line, mask);
  q.txNumber = decodeTxNumber(line, mask);
  q.rxNumber = decodeRxNumber(line, mask);
  return q;
}

}  // namespace qv
