#include "scoring/run_totals.h"

namespace qv {

RunTotals& runTotals() {
  static RunTotals totals;
  return totals;
}

void resetRunTotals() {
  RunTotals& t = runTotals();
  for (int i = 0; i < kBands; ++i) {
    t.qsosPerBand[i] = 0;
    t.pointsPerBand[i] = 0;
    t.newRegionsPerBand[i] = 0;
  }
  t.score = 0;
  t.rowsDone = 0;
  t.lastBand = 0;
  t.bandChangesInHour = 0;
}

std::uint32_t sumOfSix(const BandCounter& counter) {
  std::uint32_t sum = 0;
  for (int i = 0; i < kBands; ++i)
    sum += counter[i];
  return sum;
}

}  // namespace qv
