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

// A small table of three-character codes, each found in one probe: the slot
// is a multiplicative hash of the packed code. The multipliers below were
// picked so that no two codes share a slot; building the table checks it.
template <std::size_t Slots>
struct CodeIndex {
  std::uint32_t packed[Slots];
  std::uint8_t number[Slots];  // 1-based place in the list; 0 for an empty slot
  std::uint32_t multiplier;
  int shift;

  constexpr std::size_t slotOf(std::uint32_t code) const {
    return static_cast<std::uint32_t>(code * multiplier) >> shift;
  }
  // The place of `code` in the list, 1-based; 0 when it is none of them.
  constexpr int find(std::uint32_t code) const {
    const std::size_t slot = slotOf(code);
    return packed[slot] == code ? number[slot] : 0;
  }
};

template <std::size_t Slots, std::size_t N>
constexpr CodeIndex<Slots> makeCodeIndex(const std::string_view (&codes)[N],
                                         std::uint32_t multiplier, int shift) {
  CodeIndex<Slots> index{};
  index.multiplier = multiplier;
  index.shift = shift;
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint32_t code = packCode(codes[i]);
    const std::size_t slot = index.slotOf(code);
    if (index.number[slot] != 0) throw "two codes share a slot";  // no constant then
    index.packed[slot] = code;
    index.number[slot] = static_cast<std::uint8_t>(i + 1);
  }
  return index;
}

inline constexpr std::string_view kBandCodes[6] = {kBandTable[0].bandCode, kBandTable[1].bandCode,
                                                   kBandTable[2].bandCode, kBandTable[3].bandCode,
                                                   kBandTable[4].bandCode, kBandTable[5].bandCode};
inline constexpr CodeIndex<8> kBandCodeIndex = makeCodeIndex<8>(kBandCodes, 0xdaa66d13u, 29);
inline constexpr CodeIndex<16> kMonthIndex = makeCodeIndex<16>(kMonthNames, 0xcf24cf6fu, 28);

// BandIndex 1..6 of a BandCode; 0 for any other text.
inline int bandOfCode(std::string_view code) {
  return kBandCodeIndex.find(packCode(code));
}

// Month number 1..12 of a MonthName; 0 for any other text.
inline int monthOfName(std::string_view name) {
  return kMonthIndex.find(packCode(name));
}

// The BandCode of a BandIndex 1..6; five blanks for any other value, as a
// summary row shows a QSO of no band.
inline std::string_view bandCodeOf(int bandIndex) {
  return bandIndex >= 1 && bandIndex <= 6 ? kBandTable[bandIndex - 1].bandCode : "";
}

}  // namespace qv
