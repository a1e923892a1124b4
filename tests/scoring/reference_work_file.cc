#include "scoring/reference_work_file.h"

#include <cstdlib>

#include "base/line_file.h"
#include "scoring/minute_stamp.h"

namespace qvtest {

using namespace qv;

WorkFileMatch rescanWorkFile(WorkFile& w, const ShortText& repeatKey, const ShortText& regionKey,
                             std::int32_t now) {
  if (w.file.mode != FileMode::Closed) {
    // Closing and opening again writes out the buffer and keeps appending.
    closeFile(w.file);
    openAppend(w.file);
  }
  WorkFileMatch m;
  LineFile f;
  ShortText line;
  bindName(f, w.name);
  openRead(f);
  do {
    readLine(f, line);
    const ShortText key1 = substring(line, 1, 18);
    const ShortText key2 = joinText(substring(line, 1, 5), substring(line, 18, 7));
    const std::int32_t gap = std::abs(minuteStampOf(substring(line, 25, 15)) - now);
    if (key1 == repeatKey && gap < 30) m.repeatWithin30Min = true;
    if (key2 == regionKey) m.regionWorked = true;
  } while (!atEnd(f));
  closeFile(f);
  return m;
}

}  // namespace qvtest
