#include "scoring/minute_stamp.h"

namespace qv {

std::int32_t minuteStampOf(const ShortText& dateTime) {
  // Each field has two characters, so the stamp stays far inside 32 bits.
  const std::int32_t month = textToInt(subview(dateTime, 6, 2));
  const std::int32_t day = textToInt(subview(dateTime, 9, 2));
  const std::int32_t hour = textToInt(subview(dateTime, 12, 2));
  const std::int32_t minute = textToInt(subview(dateTime, 14, 2));
  return month * 43200 + day * 1440 + hour * 60 + minute;
}

ShortText periodOf(const ShortText& hour) {
  struct HourPeriod {
    const char* hour;
    const char* period;
  };
  static constexpr HourPeriod kPeriods[] = {{"17", "1"}, {"18", "1"}, {"19", "2"},
                                            {"20", "2"}, {"21", "3"}, {"22", "3"}};
  for (const HourPeriod& p : kPeriods) {
    if (sameBytes(hour.view(), p.hour)) return p.period;
  }
  return "0";
}

int bandIndexOf(const ShortText& frequency) {
  char kept[kMaxText];
  std::size_t n = 0;
  for (char c : frequency.view()) {
    if (c >= '0' && c <= '9') kept[n++] = c;
  }
  const std::string_view digits(kept, n);
  struct Prefix {
    const char* digits;
    int band;
  };
  static constexpr Prefix kPrefixes[] = {{"18", 1}, {"3", 2},  {"7", 3},
                                         {"14", 4}, {"21", 5}, {"28", 6}};
  int band = 0;
  for (const Prefix& p : kPrefixes) {
    if (digits.starts_with(p.digits)) band = p.band;
  }
  return band;
}

}  // namespace qv
