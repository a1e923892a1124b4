// A line of the work file "$", one counted QSO, as the judge writes it and as
// the counted QSOs read it back: fixed columns, at most 255 characters.
//
//   1-3 band code, 4-5 mode, 6-17 callsign, 18 period   the repeat key, 1-18
//   19-20 received code, 21-24 country prefix
//   25-39 date and time
//
// The region key is columns 1-5 with 18-24: band, mode, period, received
// code and country. Columns hold what the fields give: a field longer or
// shorter than its columns moves the ones after it, as the original program's
// lines did, and the keys are then compared as the columns read back.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/short_text.h"

namespace qv {

namespace workline {
inline constexpr int kRepeatKeyColumns = 18;   // 1-18
inline constexpr int kRegionFrontColumns = 5;  // 1-5
inline constexpr int kRegionBackFrom = 18;     // 18-24
inline constexpr int kRegionBackColumns = 7;
inline constexpr int kRegionKeyColumns = kRegionFrontColumns + kRegionBackColumns;
inline constexpr int kWhenFrom = 25, kWhenColumns = 15;  // 25-39
}  // namespace workline

// The line of a counted QSO: its repeat key (columns 1-18 as the judge made
// it), its received code, its country prefix (four columns) and its date and
// time.
inline void writeWorkFileLine(ShortText& line, std::string_view repeatKey, const ShortText& rxCode,
                              std::string_view prefix, const ShortText& dateTime) {
  TextPen pen(line);
  pen.put(repeatKey);
  pen.putWhole(rxCode);
  pen.put(prefix);
  pen.putWhole(dateTime);
  pen.done();
}

// The parts of a line as reading it back gives them.
inline std::string_view repeatKeyOfLine(const ShortText& line) {
  return subview(line, 1, workline::kRepeatKeyColumns);
}
inline std::string_view regionFrontOfLine(const ShortText& line) {
  return subview(line, 1, workline::kRegionFrontColumns);
}
inline std::string_view regionBackOfLine(const ShortText& line) {
  return subview(line, workline::kRegionBackFrom, workline::kRegionBackColumns);
}
inline std::string_view whenOfLine(const ShortText& line) {
  return subview(line, workline::kWhenFrom, workline::kWhenColumns);
}

}  // namespace qv
