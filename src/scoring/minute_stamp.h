// The small operations the contest rules rest on: minute stamps, periods,
// band indexes and per-band sums. Pure, and never failing.
#pragma once

#include <cstdint>

#include "base/short_text.h"

namespace qv {

// month x 43200 + day x 1440 + hour x 60 + minute, read from the fixed
// columns of "yyyy-mm-dd hhmm"; a field that is no number reads as 0. Every
// month counts 30 days and the year is left out.
std::int32_t minuteStampOf(std::string_view dateTime);
inline std::int32_t minuteStampOf(const ShortText& dateTime) {
  return minuteStampOf(dateTime.view());
}
inline std::int32_t minuteStampOf(const char* dateTime) {
  return minuteStampOf(std::string_view(dateTime));
}

// '1' for the hours "17" and "18", '2' for "19" and "20", '3' for "21" and
// "22", '0' for any other text.
char periodOf(std::string_view hour);

// 1..6 for 160, 80, 40, 20, 15 and 10 m, from the digits of a frequency in
// kHz; 0 when the digits begin like none of them (no band).
int bandIndexOf(const ShortText& frequency);

}  // namespace qv
