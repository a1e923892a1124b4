#include "reports/summary.h"

#include <algorithm>

#include "contest/bands.h"

namespace qv {

namespace {

constexpr const char* kBorder = "+----+----+------------+-----+-----+-----------+-------+";
constexpr const char* kDashes22 = "----------------------";
constexpr const char* kDashes56 = "--------------------------------------------------------";

void line(LineFile& f, const ShortText& text) {
  writeText(f, text);
  endLine(f);
}

// A number of at most two digits right-aligned in two places, as the points
// of a summary row are; a larger one as intToText() gives it.
void putPoints(LinePen& pen, std::uint8_t value) {
  if (value >= 100) return pen.put(intToText(value, 2));
  pen.at[0] = value >= 10 ? static_cast<char>('0' + value / 10) : ' ';
  pen.at[1] = static_cast<char>('0' + value % 10);
  pen.at += 2;
}

// The three counts of one row of the band table.
struct Counts {
  std::uint32_t qsos, points, regions;
};

// How a row begins: a band row with the band name right-aligned in 4 and two
// blanks, the total row with "Total" and one blank.
struct RowLabel {
  std::string_view text;
  int width;
  std::string_view gap;
};

// The label, then the three counts, each right-aligned in 4, two blanks apart.
void countsRow(LineFile& f, const RowLabel& label, const Counts& c) {
  writeText(f, label.text, label.width);
  writeText(f, label.gap);
  writeText(f, intToText(static_cast<std::int32_t>(c.qsos), 4));
  writeText(f, "  ");
  writeText(f, intToText(static_cast<std::int32_t>(c.points), 4));
  writeText(f, "  ");
  writeText(f, intToText(static_cast<std::int32_t>(c.regions), 4));
  endLine(f);
}

}  // namespace

void writeSummaryHeader(LineFile& out, const PathName& name) {
  bindName(out, name);
  openWrite(out);
  line(out, kBorder);
  line(out, "|Band|Time|  Callsign  | TX  | RX  |  Points   |Remarks|");
  line(out, "|    |QSO |            |contr|contr|QSO Reg Sum|       |");
  line(out, kBorder);
  closeFile(out);
}

void appendSummaryRowHead(std::string& rows, const QsoFields& q) {
  // Three texts of at most 255 characters and fewer than 40 more.
  LineRoom<3 * kMaxText + 40> own;
  LinePen pen{own.chars};
  pen.put(bandCodeOf(q.band), 5);
  pen.put(" ");
  pen.put(subview(q.dateTime, 12, 4));
  pen.put(" ");
  pen.putWhole(q.callsign);
  pen.put(" ");
  pen.putJoinedWhole(q.txCode, q.txNumber, 5);
  pen.put(" ");
  pen.putJoinedWhole(q.rxCode, q.rxNumber, 5);
  rows.append(own.chars, static_cast<std::size_t>(pen.at - own.chars));
}

void appendSummaryRowTail(std::string& rows, const Verdict& v) {
  LineRoom<40> own;
  LinePen pen{own.chars};
  pen.put("  ");
  putPoints(pen, v.qsoPoints);
  pen.put("  ");
  putPoints(pen, v.regionPoints);
  pen.put("  ");
  putPoints(pen, v.pointsSum);
  pen.put("  ");
  pen.putWhole(remarkText(v.remark));
  pen.put("\r\n");
  rows.append(own.chars, static_cast<std::size_t>(pen.at - own.chars));
}

void appendSummaryRowText(std::string& rows, const QsoFields& q, const Verdict& v) {
  appendSummaryRowHead(rows, q);
  appendSummaryRowTail(rows, v);
}

void appendSummaryRows(SummaryRows& rows, std::string_view text) {
  appendSummaryRowTexts(rows, std::span(&text, 1));
}

void appendSummaryRowTexts(SummaryRows& rows, std::span<const std::string_view> texts) {
  if (std::all_of(texts.begin(), texts.end(), [](std::string_view t) { return t.empty(); })) return;
  LineFile& f = rows.file;
  if (!isOpen(f)) {
    bindName(f, rows.name);
    openAppend(f);
  }
  writeTexts(f, texts);
}

void closeSummaryRows(SummaryRows& rows) {
  closeKeptFile(rows.file);
}

void writeSummaryTail(LineFile& out, const PathName& name, const RunTotals& t) {
  bindName(out, name);
  openAppend(out);
  line(out, "");
  line(out, "BAND   QSO   PTS   QTH");
  line(out, kDashes22);
  for (const int band : {kBand160, kBand80}) {
    const int i = band - 1;
    countsRow(out, {kBandTable[i].bandName, 4, "  "},
              {t.qsosPerBand[i], t.pointsPerBand[i], t.newRegionsPerBand[i]});
  }
  line(out, kDashes22);
  countsRow(out, {"Total", 0, " "},
            {sumOfSix(t.qsosPerBand), sumOfSix(t.pointsPerBand), sumOfSix(t.newRegionsPerBand)});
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
}

}  // namespace qv
