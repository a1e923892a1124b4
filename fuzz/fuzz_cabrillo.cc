// The Cabrillo reader with arbitrary lines: a QSO only from a line that
// begins with "QSO:", on one of the six bands, with a callsign of no blank,
// and a received number only beside a received code.
#include <string>

#include "forms/cabrillo_log.h"
#include "forms/qso_record.h"
#include "fuzz_support.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  while (at <= bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    const ShortText line(bytes.substr(at, end - at));
    QsoRecord q;
    if (cabrilloQso(line, q)) {
      QV_FUZZ_CHECK(line.size() >= 4);
      QV_FUZZ_CHECK(q.band >= 1 && q.band <= 6);
      QV_FUZZ_CHECK(!q.callsign.empty() && q.callsign.view().find(' ') == std::string_view::npos);
      QV_FUZZ_CHECK(q.receivedNumber.empty() == q.receivedCode.empty());
      QV_FUZZ_CHECK(lineInMask(q, ShortText(kFormsMask)).size() <=
                    static_cast<int>(kFormsMask.size()));
    }
    at = end + 1;
  }
  return 0;
}
