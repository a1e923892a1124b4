// The counters of the scoring pass and the judge's band bookkeeping.
#pragma once

#include <cstdint>

#include "base/short_text.h"

namespace qv {

inline constexpr int kBands = 6;

// One counter per BandIndex; entry 0 stands for BandIndex 1.
using BandCounter = std::uint32_t[kBands];

struct RunTotals {
  BandCounter qsosPerBand = {};
  BandCounter pointsPerBand = {};
  BandCounter newRegionsPerBand = {};
  std::int32_t score = 0;
  std::uint32_t rowsDone = 0;
  int lastBand = 0;  // BandIndex of the previous judged QSO, 0 before the first
  ShortText lastHour;
  std::uint32_t bandChangesInHour = 0;
  std::int32_t bandEntryStamp[kBands] = {};  // 0: never entered
};

RunTotals& runTotals();

// Sets the counters, the score, rowsDone, lastBand and bandChangesInHour to 0.
void resetRunTotals();

// The sum of a counter over all six bands.
std::uint32_t sumOfSix(const BandCounter& counter);

}  // namespace qv
