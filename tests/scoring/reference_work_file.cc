#include "scoring/reference_work_file.h"

#include <cstdlib>

#include "base/line_file.h"
#include "base/stops.h"
#include "scoring/minute_stamp.h"

namespace qvtest {

using namespace qv;

WorkFileMatch rescanWorkFile(const ShortText& repeatKey, const ShortText& regionKey,
                             std::int32_t now) {
  flushWorkFile();
  WorkFileMatch m;
  LineFile f;
  ShortText line;
  bindName(f, "$");
  openRead(f);
  checkIo();
  do {
    readLine(f, line);
    checkIo();
    const ShortText key1 = substring(line, 1, 18);
    const ShortText key2 = joinText(substring(line, 1, 5), substring(line, 18, 7));
    const std::int32_t gap = std::abs(minuteStampOf(substring(line, 25, 15)) - now);
    if (key1 == repeatKey && gap < 30) m.repeatWithin30Min = true;
    if (key2 == regionKey) m.regionWorked = true;
  } while (!atEnd(f));
  checkIo();
  closeFile(f);
  checkIo();
  return m;
}

}  // namespace qvtest
