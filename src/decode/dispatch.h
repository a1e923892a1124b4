// Picks the QSO lines out of the combined log and hands each QSO on: to the
// Cabrillo writer in the Cabrillo pass, to the country lookup and the judge in
// the scoring pass. Every other line is passed over.
#pragma once

#include "base/line_file.h"
#include "base/short_text.h"
#include "decode/fields.h"
#include "settings/settings.h"

namespace qv {

enum class PassMode { Scoring, Cabrillo };

// Moves the QSO onto 160 m or 80 m when a round code of the settings occurs in
// its band code; only the frequency changes.
void applyRoundOverrides(QsoFields& q, const Settings& s);

// Handles one line of the combined log; `cabrilloFile` is the open Cabrillo
// file during the Cabrillo pass.
void dispatchLine(const ShortText& line, PassMode mode, LineFile& cabrilloFile);

}  // namespace qv
