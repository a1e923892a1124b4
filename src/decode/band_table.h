// The six bands of the contest logger, their codes in the log lines, their
// frequencies in the Cabrillo log and their names in the summary.
#pragma once

#include <string_view>

namespace qv {

struct Band {
  std::string_view bandCode;   // 3 characters, right-aligned
  std::string_view frequency;  // kHz, 5 characters, right-aligned
  std::string_view bandName;
};

// Indexed by BandIndex - 1: 160, 80, 40, 20, 15 and 10 m.
inline constexpr Band kBandTable[6] = {
    {"160", " 1800", "160"}, {" 80", " 3500", "80"}, {" 40", " 7000", "40"},
    {" 20", "14000", "20"},  {" 15", "21000", "15"}, {" 10", "28000", "10"},
};

inline constexpr std::string_view kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The BandCode of a BandIndex 1..6; five blanks for any other value, as a
// summary row shows a QSO of no band.
inline std::string_view bandCodeOf(int bandIndex) {
  return bandIndex >= 1 && bandIndex <= 6 ? kBandTable[bandIndex - 1].bandCode : "";
}

}  // namespace qv
