#include "reports/cabrillo.h"

#include "base/stops.h"
#include "reports/report_names.h"
#include "scoring/run_totals.h"
#include "settings/settings.h"

namespace qv {

namespace {

void headerLine(LineFile& f, const ShortText& label, const ShortText& value) {
  writeText(f, label);
  writeText(f, value);
  endLine(f);
  checkIo();
}

}  // namespace

void writeCabrilloHeader(LineFile& out) {
  const Settings& s = settings();
  bindName(out, reportFileName(s.myCall, ".cbr"));
  openWrite(out);
  checkIo();
  headerLine(out, "START-OF-LOG: 2.0", "");
  headerLine(out, "ARRL-SECTION:", "");
  headerLine(out, "CONTEST: ", "");
  headerLine(out, "CALLSIGN: ", s.myCall);
  headerLine(out, "CATEGORY: ", s.category);
  headerLine(out, "CLAIMED-SCORE: ", intToText(runTotals().score, 0));
  headerLine(out, "OPERATORS: ", s.operators);
  headerLine(out, "CLUB: ", s.club);
  headerLine(out, "NAME: ", s.name);
  for (int i = 0; i < s.addressCount; ++i)
    headerLine(out, "ADDRESS: ", s.addressLines[i]);
  for (int i = 0; i < s.commentCount; ++i)
    headerLine(out, "SOAPBOX: ", s.commentLines[i]);
  headerLine(out, "CREATED-BY: SOLVIRAN v1.00", "");
}

void writeQsoLine(LineFile& out, const ShortText& frequency, const ShortText& date,
                  const ShortText& time, const ShortText& myCall, const ShortText& txCode,
                  const ShortText& txNumber, const ShortText& callsign, const ShortText& rxCode,
                  const ShortText& rxNumber, const ShortText& mode) {
  // Ten texts of at most 255 characters and fewer than 40 more.
  constexpr std::size_t kRoom = 4096 + 16;
  char own[kRoom];
  char* const line = roomForLine(out, kRoom, own);
  LinePen pen{line};
  pen.put("QSO: ");
  pen.putWhole(frequency);
  pen.put(" ");
  pen.putWhole(mode);
  pen.put(" ");
  pen.putWhole(date);
  pen.put(" ");
  pen.putWhole(time);
  pen.put(" ");
  pen.putWhole(myCall);
  pen.put("  ");
  pen.putWhole(txCode);
  pen.put("  ");
  pen.putWhole(txNumber);
  pen.put("    ");
  pen.putWhole(callsign);
  pen.put("  ");
  pen.putWhole(rxCode, 2);
  pen.put("  ");
  pen.putWhole(rxNumber, 3);
  writeLine(out, line, pen);
  checkIo();
}

void writeCabrilloTrailer(LineFile& out) {
  headerLine(out, "END-OF-LOG:", "");
  closeFile(out);
  checkIo();
}

}  // namespace qv
