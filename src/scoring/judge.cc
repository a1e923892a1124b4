#include "scoring/judge.h"

namespace qv {

void judgeQso(const ShortText&, const ShortText&, const ShortText&, const ShortText&,
              const ShortText&, const ShortText&, const ShortText&, const ShortText&,
              const ShortText&, const ShortText&, std::uint8_t& qsoPoints,
              std::uint8_t& regionPoints, std::uint8_t& pointsSum, ShortText& remark) {
  qsoPoints = regionPoints = pointsSum = 0;
  remark = ShortText{};
}

}  // namespace qv
