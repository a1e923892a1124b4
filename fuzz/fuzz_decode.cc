// The decoders and the dispatch with arbitrary masks and lines: the one-pass
// decoding equals the field-by-field decoders, every cut field is as long as
// its digit's columns within the line, and the Cabrillo pass writes one line
// for a line that starts with a band code and none for any other.
#include <string>

#include "base/line_file.h"
#include "base/stops.h"
#include "contest/bands.h"
#include "decode/dispatch.h"
#include "decode/fields.h"
#include "decode/reference_fields.h"
#include "fuzz_support.h"
#include "reports/cabrillo.h"

using namespace qv;
using namespace qvtest;

namespace {

// Counts the mask's columns holding `digit`, but only as far as the shorter text goes, since a
// mask column past the line's end has no character to cut. Mask "1166" on line "14Q" gives 2 for
// '1' and 1 for '6'.
int columnsOf(const ShortText& mask, const ShortText& line, char digit) {
  int n = 0;
  for (int i = 0; i < mask.size() && i < line.size(); ++i)
    n += mask.chars[i] == digit;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  qvfuzz::enterScratchFolder();
  // The first byte asks for the mask's length and is cut to the bytes that follow it; the rest is
  // the line. A first byte of 200 in an input of 11 bytes gives a mask of 10 and an empty line.
  const std::size_t maskLength = std::min<std::size_t>(data[0], size - 1);
  const ShortText mask(std::string_view(reinterpret_cast<const char*>(data + 1), maskLength));
  const ShortText line(std::string_view(reinterpret_cast<const char*>(data + 1 + maskLength),
                                        size - 1 - maskLength));

  const QsoFields q = decodeWithMask(line, mask);
  ShortText bandCode;
  // This call also fills `bandCode`, so it has to come before the comparison on the next line.
  QV_FUZZ_CHECK(q.frequency == decodeFrequency(line, mask, bandCode));
  QV_FUZZ_CHECK(q.bandCode == bandCode);
  QV_FUZZ_CHECK(q.mode == decodeMode(line, mask));
  QV_FUZZ_CHECK(q.date == decodeDate(line, mask));
  QV_FUZZ_CHECK(q.time == decodeTime(line, mask));
  QV_FUZZ_CHECK(q.callsign == decodeCallsign(line, mask));
  QV_FUZZ_CHECK(q.txCode == decodeTxCode(line, mask));
  QV_FUZZ_CHECK(q.rxCode == decodeRxCode(line, mask));
  QV_FUZZ_CHECK(q.txNumber == decodeTxNumber(line, mask));
  QV_FUZZ_CHECK(q.rxNumber == decodeRxNumber(line, mask));
  QV_FUZZ_CHECK(q.bandCode.size() == columnsOf(mask, line, '1'));
  QV_FUZZ_CHECK(q.callsign.size() == columnsOf(mask, line, '6'));
  QV_FUZZ_CHECK(q.txNumber.size() == columnsOf(mask, line, '5'));
  QV_FUZZ_CHECK(q.rxNumber.size() == columnsOf(mask, line, '8'));
  QV_FUZZ_CHECK(q.rxCode.size() == columnsOf(mask, line, '9'));
  QV_FUZZ_CHECK(q.txNumber.view().find(' ') == std::string_view::npos);
  QV_FUZZ_CHECK(q.frequency.empty() || bandOfCode(q.bandCode.view()) != 0);

  Settings s;
  s.mask = mask;
  if (size > 3) s.round160_1 = std::string_view(reinterpret_cast<const char*>(data), 1);
  const LineRules rules = lineRulesOf(s, s.mask);
  try {
    LineFile out(systemFileSystem());
    // The folder stays the same from input to input, so the check on `written` needs openWrite to
    // leave nothing of the previous out.cbr.
    bindName(out, "out.cbr");
    openWrite(out);
    dispatchLine(line, rules,
                 [&](const QsoFields& cut) { writeQsoLine(out, cut, "QY2BB       "); });
    closeFile(out);
  } catch (const RunStop&) {
    QV_FUZZ_CHECK(false);
  }
  const std::string written = qvfuzz::readBytes("out.cbr");
  // The expectation comes from the line's own start, whatever the mask says.
  const bool qsoLine = bandOfCode(subview(line, 1, 3)) != 0;
  QV_FUZZ_CHECK(written.empty() != qsoLine);
  if (qsoLine) QV_FUZZ_CHECK(written.starts_with("QSO: ") && written.ends_with("\r\n"));
  return 0;
}
