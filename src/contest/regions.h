// The region codes that stations of Ukraine send.
#pragma once

#include <string_view>

namespace qv {

// The country whose stations must send one of the region codes: its prefix
// holds this text.
inline constexpr std::string_view kRegionCountry = "UR";

inline constexpr std::string_view kRegionCodes[27] = {
    "CH", "CN", "CR", "DN", "DO", "HA", "HE", "HM", "IF", "KI", "KO", "KR", "KV", "LU",
    "LV", "NI", "OD", "PO", "RI", "SL", "SU", "TE", "VI", "VO", "ZA", "ZH", "ZP"};

constexpr bool isRegionCode(std::string_view code) {
  for (std::string_view c : kRegionCodes) {
    if (c == code) return true;
  }
  return false;
}

}  // namespace qv
