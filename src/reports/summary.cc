#include "reports/summary.h"

#include "base/stops.h"
#include "decode/band_table.h"
#include "reports/report_names.h"
#include "scoring/run_totals.h"
#include "settings/settings.h"

namespace qv {

namespace {

constexpr const char* kBorder = "+----+----+------------+-----+-----+-----------+-------+";
constexpr const char* kDashes22 = "----------------------";
constexpr const char* kDashes56 = "--------------------------------------------------------";

void line(LineFile& f, const ShortText& text) {
  writeText(f, text);
  endLine(f);
  checkIo();
}

// A band row starts with the band name right-aligned in 4 and two blanks, the
// total row with "Total" and one blank; the three counts follow alike.
void countsRow(LineFile& f, const ShortText& label, int labelWidth, const ShortText& gap,
               std::uint32_t qsos, std::uint32_t points, std::uint32_t regions) {
  writeText(f, label, labelWidth);
  writeText(f, gap);
  writeText(f, intToText(static_cast<std::int32_t>(qsos), 4));
  writeText(f, "  ");
  writeText(f, intToText(static_cast<std::int32_t>(points), 4));
  writeText(f, "  ");
  writeText(f, intToText(static_cast<std::int32_t>(regions), 4));
  endLine(f);
  checkIo();
}

}  // namespace

void writeSummaryHeader(LineFile& out) {
  bindName(out, reportFileName(settings().myCall, ".sum"));
  openWrite(out);
  checkIo();
  line(out, kBorder);
  line(out, "|Band|Time|  Callsign  | TX  | RX  |  Points   |Remarks|");
  line(out, "|    |QSO |            |contr|contr|QSO Reg Sum|       |");
  line(out, kBorder);
  closeFile(out);
  checkIo();
}

void writeSummaryRow(LineFile& out, int bandIndex, const ShortText& dateTime,
                     const ShortText& callsign, const ShortText& txCode, const ShortText& txNumber,
                     const ShortText& rxCode, const ShortText& rxNumber, std::uint8_t qsoPoints,
                     std::uint8_t regionPoints, std::uint8_t pointsSum, const ShortText& remark) {
  // Four texts of at most 255 characters and fewer than 40 more.
  constexpr std::size_t kRoom = 2048 + 16;
  char own[kRoom];
  char* const row = roomForLine(out, kRoom, own);
  LinePen pen{row};
  pen.put(bandCodeOf(bandIndex), 5);
  pen.put(" ");
  pen.put(subview(dateTime, 12, 4));
  pen.put(" ");
  pen.putWhole(callsign);
  pen.put(" ");
  pen.putJoinedWhole(txCode, txNumber, 5);
  pen.put(" ");
  pen.putJoinedWhole(rxCode, rxNumber, 5);
  pen.put("  ");
  pen.putSmall(qsoPoints);
  pen.put("  ");
  pen.putSmall(regionPoints);
  pen.put("  ");
  pen.putSmall(pointsSum);
  pen.put("  ");
  pen.putWhole(remark);
  writeLine(out, row, pen);
  checkIo();
}

namespace {

// The summary file stays open for the rows of the scoring pass.
LineFile& rowFile() {
  static LineFile f;
  return f;
}

}  // namespace

void appendSummaryRow(int bandIndex, const ShortText& dateTime, const ShortText& callsign,
                      const ShortText& txCode, const ShortText& txNumber, const ShortText& rxCode,
                      const ShortText& rxNumber, std::uint8_t qsoPoints, std::uint8_t regionPoints,
                      std::uint8_t pointsSum, const ShortText& remark) {
  LineFile& f = rowFile();
  if (f.mode == FileMode::Closed) {
    bindName(f, reportFileName(settings().myCall, ".sum"));
    openAppend(f);
    checkIo();
  }
  writeSummaryRow(f, bandIndex, dateTime, callsign, txCode, txNumber, rxCode, rxNumber, qsoPoints,
                  regionPoints, pointsSum, remark);
}

void closeSummaryRows() {
  closeKeptFile(rowFile());
}

void resetSummaryRows() {
  bindName(rowFile(), "-");
}

void writeSummaryTail(LineFile& out) {
  const RunTotals& t = runTotals();
  bindName(out, reportFileName(settings().myCall, ".sum"));
  openAppend(out);
  checkIo();
  line(out, "");
  line(out, "BAND   QSO   PTS   QTH");
  line(out, kDashes22);
  for (int i = 0; i < 2; ++i) {
    countsRow(out, kBandTable[i].bandName, 4, "  ", t.qsosPerBand[i], t.pointsPerBand[i],
              t.newRegionsPerBand[i]);
  }
  line(out, kDashes22);
  countsRow(out, "Total", 0, " ", sumOfSix(t.qsosPerBand), sumOfSix(t.pointsPerBand),
            sumOfSix(t.newRegionsPerBand));
  line(out, "");
  line(out, joinText("Total score: ", intToText(t.score, 0)));
  line(out, "");
  line(out, kDashes56);
  line(out, "<10MIN - ");
  line(out, "D - dupe QSO");
  line(out, "CHK - QSO for checklog");
  line(out, "TT - QSO was spend after termination contest 01:59");
  line(out, kDashes56);
  closeFile(out);
  checkIo();
}

}  // namespace qv
