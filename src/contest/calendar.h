// The month names of the logger's dates and the periods of the contest.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/ascii.h"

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

// The real calendar, for absolute times: a day of the proleptic Gregorian
// calendar and a time of day as UTC minutes from 1970.
inline bool leapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days from 1970-01-01 of a day of the proleptic Gregorian calendar.
inline std::int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// The day of the calendar `days` after 1970-01-01, the inverse of daysFromCivil().
struct CivilDay {
  std::int64_t year;
  int month, day;
};
inline CivilDay civilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const auto day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The days from 1970 of "yyyy-mm-dd" when it is of its form and a real day.
inline std::optional<std::int64_t> daysOfDate(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !allDigits(date.substr(0, 4)))
    return std::nullopt;
  const int year = (date[0] - '0') * 1000 + twoDigits(date.data() + 1) * 10 + (date[3] - '0');
  const int month = twoDigits(date.data() + 5), day = twoDigits(date.data() + 8);
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int days = kDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0);
  if (day > days) return std::nullopt;
  return daysFromCivil(year, month, day);
}

// The minutes from midnight of "hhmm" when it is of its form and a real time.
inline std::optional<int> minuteOfDay(std::string_view time) {
  if (time.size() != 4 || !allDigits(time)) return std::nullopt;
  const int hour = twoDigits(time.data()), minute = twoDigits(time.data() + 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

// The minute of "yyyy-mm-dd" and "hhmm", when both are of their form and the
// day is a real one.
inline std::optional<std::int64_t> absoluteMinuteOf(std::string_view date, std::string_view time) {
  const std::optional<std::int64_t> days = daysOfDate(date);
  const std::optional<int> minute = minuteOfDay(time);
  if (!days || !minute) return std::nullopt;
  return *days * 1440 + *minute;
}

}  // namespace qv
