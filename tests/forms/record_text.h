// A QSO record as the reader tests compare it: "band mode date time stx call
// stxcode srx srxcode", "-" for an empty field.
#pragma once

#include <string>

#include "forms/qso_record.h"

namespace qv {

inline std::string shownRecord(const QsoRecord& q) {
  std::string out = std::to_string(q.band);
  for (const ShortText* t : {&q.mode, &q.date, &q.time, &q.sentNumber, &q.callsign, &q.sentCode,
                             &q.receivedNumber, &q.receivedCode})
    out.append(" ").append(t->empty() ? std::string_view("-") : t->view());
  return out;
}

}  // namespace qv
