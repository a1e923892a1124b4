// The six bands of the contest logger: their codes in the log lines, their
// frequencies in the Cabrillo log and their names in the summary.
#pragma once

#include <string_view>

#include "base/short_text.h"
#include "contest/code_index.h"

namespace qv {

inline constexpr int kBands = 6;
// The BandIndex of the two bands of the contest.
inline constexpr int kBand160 = 1;
inline constexpr int kBand80 = 2;

struct Band {
  std::string_view bandCode;   // 3 characters, right-aligned
  std::string_view frequency;  // kHz, 5 characters, right-aligned
  std::string_view bandName;
};

// Indexed by BandIndex - 1: 160, 80, 40, 20, 15 and 10 m.
inline constexpr Band kBandTable[kBands] = {
    {"160", " 1800", "160"}, {" 80", " 3500", "80"}, {" 40", " 7000", "40"},
    {" 20", "14000", "20"},  {" 15", "21000", "15"}, {" 10", "28000", "10"},
};

// The frequencies in words of eight, zero-filled, to be set as one move.
struct FrequencyWords {
  char text[kBands][8];
};
inline constexpr FrequencyWords kFrequencyWords = [] {
  FrequencyWords w{};
  for (int b = 0; b < kBands; ++b) {
    for (std::size_t i = 0; i < kBandTable[b].frequency.size(); ++i)
      w.text[b][i] = kBandTable[b].frequency[i];
  }
  return w;
}();
static_assert([] {
  for (const Band& b : kBandTable) {
    if (b.bandCode.size() != 3 || b.frequency.size() != 5) return false;
  }
  return true;
}());

inline constexpr CodeIndex<8> kBandCodeIndex = [] {
  std::string_view codes[kBands];
  for (int b = 0; b < kBands; ++b)
    codes[b] = kBandTable[b].bandCode;
  return makeCodeIndex<8>(codes, 0xdaa66d13u, 29);
}();

// BandIndex 1..6 of a BandCode; 0 for any other text. Looked up in the
// index rather than by comparing the six codes in turn.
inline int bandOfCode(std::string_view code) {
  return kBandCodeIndex.find(packCode(code));
}

// A QSO line of a log starts with one of the six band codes.
inline bool isQsoLine(const ShortText& line) {
  return bandOfCode(subview(line, 1, 3)) != 0;
}

// The name of a BandIndex 1..6 ("160", "80", ...); an empty text for any other value.
inline std::string_view bandNameOf(int bandIndex) {
  return bandIndex >= 1 && bandIndex <= kBands ? kBandTable[bandIndex - 1].bandName : "";
}

// The BandCode of a BandIndex 1..6; an empty text for any other value.
inline std::string_view bandCodeOf(int bandIndex) {
  return bandIndex >= 1 && bandIndex <= kBands ? kBandTable[bandIndex - 1].bandCode : "";
}

}  // namespace qv
