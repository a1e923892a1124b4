#include "scoring/minute_stamp.h"

#include <cstring>

#include "contest/bands.h"
#include "contest/calendar.h"

namespace qv {

namespace {

// textToInt() of a field of at most two characters; two digits are read at once.
std::int32_t fieldValue(std::string_view field) {
  if (field.size() == 2 && field[0] >= '0' && field[0] <= '9' && field[1] >= '0' &&
      field[1] <= '9') {
    return (field[0] - '0') * 10 + (field[1] - '0');
  }
  return textToInt(field);
}

// Up to `count` characters from the 1-based `start`, as subview() cuts them.
std::string_view piece(std::string_view s, std::size_t start, std::size_t count) {
  return start > s.size() ? std::string_view() : s.substr(start - 1, count);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::int32_t minuteStampOf(std::string_view dateTime) {
  const char* d = dateTime.data();
  if (dateTime.size() >= 15 && isDigit(d[5]) && isDigit(d[6]) && isDigit(d[8]) && isDigit(d[9]) &&
      isDigit(d[11]) && isDigit(d[12]) && isDigit(d[13]) && isDigit(d[14])) {
    // The whole form, as nearly every QSO has it.
    auto two = [d](int at) { return (d[at] - '0') * 10 + (d[at + 1] - '0'); };
    return two(5) * 43200 + two(8) * 1440 + two(11) * 60 + two(13);
  }
  // Each field has two characters, so the stamp stays far inside 32 bits.
  const std::int32_t month = fieldValue(piece(dateTime, 6, 2));
  const std::int32_t day = fieldValue(piece(dateTime, 9, 2));
  const std::int32_t hour = fieldValue(piece(dateTime, 12, 2));
  const std::int32_t minute = fieldValue(piece(dateTime, 14, 2));
  return month * 43200 + day * 1440 + hour * 60 + minute;
}

char periodOf(std::string_view hour) {
  return periodOfHour(hour);
}

int bandIndexOf(const ShortText& frequency) {
  // The frequencies of the band table, as nearly every QSO has one of them.
  if (frequency.size() == 5) {
    for (int i = 0; i < kBands; ++i) {
      if (std::memcmp(frequency.chars, kFrequencyWords.text[i], 5) == 0) return i + 1;
    }
  }
  // Only the digits count, and of them only the first two decide the band.
  char first[2];
  int n = 0;
  for (char c : frequency.view()) {
    if (c >= '0' && c <= '9') {
      first[n++] = c;
      if (n == 2) break;
    }
  }
  const std::string_view digits(first, static_cast<std::size_t>(n));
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
