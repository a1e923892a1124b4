// The Cabrillo reader with arbitrary lines: a QSO only from a line that
// begins with "QSO:", on one of the six bands, with a callsign that neither
// begins nor ends with a blank and holds no byte below 32, and in the line of
// the forms' mask a received code only beside a received number.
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
      const std::string_view call = q.callsign.view();
      QV_FUZZ_CHECK(!call.empty() && call.front() != ' ' && call.back() != ' ');
      for (const char c : call)
        QV_FUZZ_CHECK(static_cast<unsigned char>(c) >= 32);
      const ShortText written = lineInMask(q, ShortText(kFormsMask));
      QV_FUZZ_CHECK(written.size() <= static_cast<int>(kFormsMask.size()));
      // The received number's columns, then the received code's.
      const std::string_view number = subview(written, 45, 4);
      const std::string_view code = subview(written, 50, 2);
      if (number.find_first_not_of(' ') == std::string_view::npos)
        QV_FUZZ_CHECK(code.find_first_not_of(' ') == std::string_view::npos);
    }
    at = end + 1;
  }
  return 0;
}
