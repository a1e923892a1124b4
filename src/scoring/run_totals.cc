/*
 * Totals a per-band counter in 32 bits, wrapping on overflow.
 */
#include "scoring/run_totals.h"

namespace qv {

std::uint32_t sumOfSix(const BandCounter& counter) {
  std::uint32_t sum = 0;
  for (int i = 0; i < kBands; ++i)
    sum += counter[i];
  return sum;
}

}  // namespace qv
