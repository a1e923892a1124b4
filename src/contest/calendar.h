// The month names of the logger's dates and the periods of the contest.
#pragma once

#include <string_view>

#include "contest/code_index.h"

namespace qv {

inline constexpr std::string_view kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr CodeIndex<16> kMonthIndex = makeCodeIndex<16>(kMonthNames, 0xcf24cf6fu, 28);

// Month number 1..12 of a MonthName; 0 for any other text.
inline int monthOfName(std::string_view name) {
  return kMonthIndex.find(packCode(name));
}

// The contest runs in three periods by UTC hour; every other hour is period "0".
struct PeriodHour {
  std::string_view hour;
  char period;
};
inline constexpr PeriodHour kPeriodHours[] = {{"17", '1'}, {"18", '1'}, {"19", '2'},
                                              {"20", '2'}, {"21", '3'}, {"22", '3'}};
inline constexpr char kNoPeriod = '0';
// The periods in which phone and CW QSOs count.
inline constexpr char kPhonePeriod = '1';
inline constexpr char kCwPeriod = '3';

// The period of a two-character hour text; kNoPeriod for any other text.
constexpr char periodOfHour(std::string_view hour) {
  // Every period hour begins with "1" or "2": others need no comparison.
  if (hour.size() != 2 || (hour[0] != '1' && hour[0] != '2')) return kNoPeriod;
  for (const PeriodHour& p : kPeriodHours) {
    if (p.hour[0] == hour[0] && p.hour[1] == hour[1]) return p.period;
  }
  return kNoPeriod;
}

}  // namespace qv
