// The counters of the scoring pass and the judge's band bookkeeping; a run
// starts with all of them 0.
#pragma once

#include <cstdint>

#include "base/short_text.h"
#include "contest/bands.h"

namespace qv {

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

// The sum of a counter over all six bands.
std::uint32_t sumOfSix(const BandCounter& counter);

}  // namespace qv
