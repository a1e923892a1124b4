// The six bands of the contest logger, their codes in the log lines, their
// frequencies in the Cabrillo log and their names in the summary.
#pragma once

#include <cstdint>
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

// Three characters as one number, to compare codes at a stroke; texts of
// another length give a number no three characters give.
constexpr std::uint32_t packCode(std::string_view s) {
  if (s.size() != 3) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16;
}

// BandIndex 1..6 of a BandCode; 0 for any other text.
inline int bandOfCode(std::string_view code) {
  static constexpr std::uint32_t kPacked[6] = {
      packCode(kBandTable[0].bandCode), packCode(kBandTable[1].bandCode),
      packCode(kBandTable[2].bandCode), packCode(kBandTable[3].bandCode),
      packCode(kBandTable[4].bandCode), packCode(kBandTable[5].bandCode)};
  const std::uint32_t packed = packCode(code);
  for (int i = 0; i < 6; ++i) {
    if (packed == kPacked[i]) return i + 1;
  }
  return 0;
}

// Month number 1..12 of a MonthName; 0 for any other text.
inline int monthOfName(std::string_view name) {
  static constexpr std::uint32_t kPacked[12] = {
      packCode(kMonthNames[0]), packCode(kMonthNames[1]),  packCode(kMonthNames[2]),
      packCode(kMonthNames[3]), packCode(kMonthNames[4]),  packCode(kMonthNames[5]),
      packCode(kMonthNames[6]), packCode(kMonthNames[7]),  packCode(kMonthNames[8]),
      packCode(kMonthNames[9]), packCode(kMonthNames[10]), packCode(kMonthNames[11])};
  const std::uint32_t packed = packCode(name);
  for (int i = 0; i < 12; ++i) {
    if (packed == kPacked[i]) return i + 1;
  }
  return 0;
}

// The BandCode of a BandIndex 1..6; five blanks for any other value, as a
// summary row shows a QSO of no band.
inline std::string_view bandCodeOf(int bandIndex) {
  return bandIndex >= 1 && bandIndex <= 6 ? kBandTable[bandIndex - 1].bandCode : "";
}

}  // namespace qv
