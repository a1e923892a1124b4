/*
 * Checks the minute stamp of a date and time, the period of an hour and the sum over the bands.
 * Each table pairs an input text with the exact result, odd inputs included.
 */
#include "scoring/minute_stamp.h"

#include <gtest/gtest.h>

#include "contest/calendar.h"
#include "scoring/run_totals.h"

namespace qv {
namespace {

// A stamp is month * 43200 + day * 1440 + hour * 60 + minute, without the year: 01-10 1730 gives
// 43200 + 14400 + 1050 = 58650.
TEST(MinuteStamp, FromFixedColumns) {
  struct Case {
    const char* dateTime;
    std::int32_t stamp;
  } cases[] = {
      {"2004-01-10 1730", 58650},
      {"2004-02-01 0000", 87840},
      {"2004-01-31 2359", 89279},  // later than the next day's 00:01 ...
      {"2004-02-01 0001", 87841},  // ... which stamps smaller: months count 30 days
      {"2004-01-10 173 ", 58620},  // "3 " is no number: the full hour
      {"2004-01-10 17 3", 58623},  // " 3" reads as 3
      {"", 0},
      {"2004-01-10 17", 58620},
      {"2004-13-10 1775", 13 * 43200 + 10 * 1440 + 17 * 60 + 75},
      {"2009-03- 7 2205", 3 * 43200 + 7 * 1440 + 22 * 60 + 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(minuteStampOf(c.dateTime), c.stamp) << c.dateTime;
}

// The hour is matched as two-digit text, so "7" and " 17" fall in no period and give "0".
TEST(MinuteStamp, Periods) {
  struct Case {
    const char* hour;
    const char* period;
  } cases[] = {{"16", "0"}, {"17", "1"}, {"18", "1"}, {"19", "2"}, {"20", "2"}, {"21", "3"},
               {"22", "3"}, {"23", "0"}, {"00", "0"}, {"", "0"},   {"7", "0"},  {" 17", "0"}};
  for (const Case& c : cases)
    EXPECT_EQ(std::string(1, periodOfHour(c.hour)), c.period) << c.hour;
}

// The 5 stands in the last place: a sum that stopped short of it would give 3.
TEST(RunTotals, SumOfSixCoversEveryBand) {
  const BandCounter counter = {1, 2, 0, 0, 0, 5};
  EXPECT_EQ(sumOfSix(counter), 8u);
}

}  // namespace
}  // namespace qv
