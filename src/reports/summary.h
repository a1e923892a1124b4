// The scored summary: a header, one row per judged QSO, then the band table,
// the total score and a legend. Lines end in CR LF.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/line_file.h"
#include "base/path_name.h"
#include "decode/fields.h"
#include "scoring/judge.h"
#include "scoring/run_totals.h"

namespace qv {

// Creates the summary file `name` on `out` and writes its four header lines.
void writeSummaryHeader(LineFile& out, const PathName& name);

// The rows of the scoring pass go to the summary file on a handle of their
// own, opened for appending at the first row and kept open through the pass.
struct SummaryRows {
  explicit SummaryRows(const FileSystem& fs) : file(fs) {}
  PathName name;
  LineFile file;
};
// The row of one judged QSO, with its line end, appended to `rows`: rows
// made apart from the file, as many at once as the pass likes.
void appendSummaryRowText(std::string& rows, const QsoFields& q, const Verdict& v);
// The row in two parts: what the QSO's fields give, whatever its verdict
// (its band, time, callsign and exchanges), and the rest, from its verdict.
void appendSummaryRowHead(std::string& rows, const QsoFields& q);
void appendSummaryRowTail(std::string& rows, const Verdict& v);
// Rows so made, whole lines, appended to the summary file; it is opened for
// appending at the first rows.
void appendSummaryRows(SummaryRows& rows, std::string_view text);
// The rows of `texts` appended one after another, as appendSummaryRows() each.
void appendSummaryRowTexts(SummaryRows& rows, std::span<const std::string_view> texts);
// The end of the scoring pass: the file the rows went to is closed (it must
// still be there).
void closeSummaryRows(SummaryRows& rows);

// Opens the summary file `name` on `out` for appending and writes the tail
// from the run totals.
void writeSummaryTail(LineFile& out, const PathName& name, const RunTotals& totals);

}  // namespace qv
