#pragma once

#include <string_view>

namespace qv {

// The region codes accepted from stations of the country whose prefix holds "UR".
inline constexpr std::string_view kRegionCodes[27] = {
    "CH", "CN", "CR", "DN", "DO", "HA", "HE", "HM", "IF", "KI", "KO", "KR", "KV", "LU",
    "LV", "NI", "OD", "PO", "RI", "SL", "SU", "TE", "VI", "VO", "ZA", "ZH", "ZP"};

inline bool isRegionCode(std::string_view code) {
  for (std::string_view c : kRegionCodes) {
    if (c.size() == code.size() && c[0] == code[0] && c[1] == code[1]) return true;
  }
  return false;
}

}  // namespace qv
