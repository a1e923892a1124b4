// Picks the QSO lines out of the combined log and hands each QSO on: to the
// Cabrillo writer in the Cabrillo pass, to the country lookup and the judge in
// the scoring pass. Every other line is passed over.
#pragma once

#include "base/line_file.h"
#include "base/short_text.h"

namespace qv {

enum class PassMode { Scoring, Cabrillo };

// Handles one line of the combined log; `cabrilloFile` is the open Cabrillo
// file during the Cabrillo pass.
void dispatchLine(const ShortText& line, PassMode mode, LineFile& cabrilloFile);

}  // namespace qv
