/*
 * Writes a Cabrillo log from top to bottom: writeCabrilloHeader opens the file, writeQsoLine adds
 * to it and writeCabrilloTrailer closes it, so the calls have to come in that order. The QSO line
 * is laid out in putQsoLine alone, so it reads the same whether it goes to the file, a string or a
 * caller's buffer.
 */
#include "reports/cabrillo.h"

namespace qv {

namespace {

// Label and value go out back to back, so a label brings its own blank after the colon; those
// given an empty value end without one.
void headerLine(LineFile& f, const ShortText& label, const ShortText& value) {
  writeText(f, label);
  writeText(f, value);
  endLine(f);
}

}  // namespace

void writeCabrilloHeader(LineFile& out, const PathName& name, const Settings& s,
                         std::int32_t score) {
  bindName(out, name);
  openWrite(out);
  headerLine(out, "START-OF-LOG: 2.0", "");
  headerLine(out, "ARRL-SECTION:", "");
  headerLine(out, "CONTEST: ", s.contest);
  headerLine(out, "CALLSIGN: ", s.myCall);
  headerLine(out, "CATEGORY: ", s.category);
  headerLine(out, "CLAIMED-SCORE: ", intToText(score, 0));
  headerLine(out, "OPERATORS: ", s.operators);
  headerLine(out, "CLUB: ", s.club);
  headerLine(out, "NAME: ", s.name);
  for (int i = 0; i < s.addressCount; ++i)
    headerLine(out, "ADDRESS: ", s.addressLines[i]);
  for (int i = 0; i < s.commentCount; ++i)
    headerLine(out, "SOAPBOX: ", s.commentLines[i]);
  headerLine(out, "CREATED-BY: SOLVIRAN v1.00", "");
}

namespace {

// The QSO line from `line` on, through the pen it gives back.
LinePen putQsoLine(char* line, const QsoFields& q, const ShortText& myCall) {
  // The fixed parts come to 21 characters, 23 with CR LF, which kQsoLineRoom allows for beside the
  // ten texts; a field or wider gap added here has to be counted there too.
  LinePen pen{line};
  pen.put("QSO: ");
  pen.putWhole(q.frequency);
  pen.put(" ");
  pen.putWhole(q.mode);
  pen.put(" ");
  pen.putWhole(q.date);
  pen.put(" ");
  pen.putWhole(q.time);
  pen.put(" ");
  pen.putWhole(myCall);
  pen.put("  ");
  pen.putWhole(q.txCode);
  pen.put("  ");
  pen.putWhole(q.txNumber);
  pen.put("    ");
  pen.putWhole(q.callsign);
  pen.put("  ");
  pen.putWhole(q.rxCode, 2);
  pen.put("  ");
  pen.putWhole(q.rxNumber, 3);
  return pen;
}

}  // namespace

void writeQsoLine(LineFile& out, const QsoFields& q, const ShortText& myCall) {
  LineRoom<kQsoLineRoom> own;
  char* const line = roomForLine(out, own);
  writeLine(out, line, putQsoLine(line, q, myCall));
}

void appendQsoLine(std::string& lines, const QsoFields& q, const ShortText& myCall) {
  LineRoom<kQsoLineRoom> own;
  LinePen pen = putQsoLine(own.chars, q, myCall);
  pen.put("\r\n");
  lines.append(own.chars, static_cast<std::size_t>(pen.at - own.chars));
}

char* putQsoLineAt(char* at, const QsoFields& q, const ShortText& myCall) {
  LinePen pen = putQsoLine(at, q, myCall);
  pen.put("\r\n");
  return pen.at;
}

void writeCabrilloTrailer(LineFile& out) {
  headerLine(out, "END-OF-LOG:", "");
  closeFile(out);
}

}  // namespace qv
