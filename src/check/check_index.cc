/*
 * Builds the check's results page as one HTML string: links to the report and CSV files, then
 * tables of totals, ranking, clock offsets and calls without a log. It works from a Contest that
 * is already cross-checked and judged, since the verdict counts and report names it shows are
 * filled in by those earlier steps. The page is made on a pool helper while other threads write
 * the CSV files from the same Contest, so nothing here may change it. Links are relative to the
 * folder that holds the page.
 */
#include "check/check_index.h"

#include <cmath>
#include <functional>

#include "check/check_out.h"
#include "reports/html.h"

namespace qv {

// Percent-encodes each byte of `name` that is not an ASCII letter, a digit or one of "-._~/". The
// slash stays, so that "stations/" still separates a folder in the link.
std::string linkOf(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : name) {
    // Unsigned, because a negative char would index outside kHex after the shift.
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += ch;
    } else {
      // High half first: a blank, 0x20, gives "%20", and the byte 0xE9 gives "%E9".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

namespace {

// The name of a station's page beside its report.
std::string pageNameOf(const CheckLog& log) {
  // Drops the four characters of ".txt", which every station's report name ends with. writeOut
  // derives the page's file name the same way, and the two must agree or the links lead nowhere.
  const std::string_view report(log.reportName);
  return std::string(report.substr(0, report.size() - 4)) + ".html";
}

void link(Html& h, std::string_view target, std::string_view text) {
  h.raw("<a href=\"").text(linkOf(target)).raw("\">").text(text).raw("</a>");
}

void totalsTable(Html& h, const Contest& c, int window) {
  // Summed from the counts each log got after the cross-check, one sum for each verdict.
  std::uint64_t qsos = 0, counts[kVerdicts] = {};
  for (const std::uint32_t l : c.stations) {
    qsos += c.logs[l].qsos.size();
    for (int v = 0; v < kVerdicts; ++v)
      counts[v] += c.logs[l].counts[v];
  }
  h.raw("<h2>Totals</h2>\n<table id=\"totals\">\n");
  row(h, {"Window", number(window) + " minutes"}, 1);
  row(h, {"Logs", number(static_cast<std::int64_t>(c.stations.size()))}, 1);
  row(h, {"QSO's", number(static_cast<std::int64_t>(qsos))}, 1);
  for (int v = 0; v < kVerdicts; ++v)
    row(h, {kVerdictNames[v], number(static_cast<std::int64_t>(counts[v]))}, 1);
  h.raw("</table>\n");
}

// A row of the ranking: its place (none for a check log), the station
// linked to its page, its scores and QSOs, and its report linked.
void rankingRow(Html& h, const CheckLog& log, int place) {
  h.raw("<tr><td>");
  if (place > 0) h.num(place);
  h.raw("</td><td class=\"l\">");
  link(h, "stations/" + pageNameOf(log), log.station);
  h.raw("</td><td class=\"l\">").text(log.category).raw("</td><td>").num(log.checked);
  h.raw("</td><td>").num(log.scored).raw("</td><td>").text(log.claimed).raw("</td><td>");
  h.num(static_cast<std::int64_t>(log.qsos.size())).raw("</td><td>");
  const std::uint32_t ok = log.counts[static_cast<int>(Verdict8::Ok)];
  // A log without QSOs leaves the cell empty, as there is nothing to divide by; 3 OK of 4 give 75.
  if (!log.qsos.empty()) h.coord(100.0 * ok / static_cast<double>(log.qsos.size())).raw(" %");
  h.raw("</td><td class=\"l\">");
  link(h, "stations/" + log.reportName, "report");
  h.raw("</td></tr>\n");
}

void rankingTable(Html& h, const Contest& c) {
  h.raw("<h2>Results</h2>\n<table id=\"ranking\">\n");
  row(h, {"Place", "Station", "Category", "Checked", "Scored", "Claimed", "QSO's", "OK", "Report"},
      9);
  const std::vector<std::uint32_t> ranked = rankingOf(c);
  std::string category = "\n";
  int place = 0;
  for (const std::uint32_t l : ranked) {
    const CheckLog& log = c.logs[l];
    if (isCheckLog(log)) continue;
    // Places restart at 1 when the category differs from the row before, so this relies on
    // rankingOf keeping a category's logs together. Check logs are skipped first and neither take
    // a place nor restart the count.
    if (log.category != category) {
      category = log.category;
      place = 0;
    }
    rankingRow(h, log, ++place);
  }
  // Check logs apart, without places.
  for (const std::uint32_t l : ranked) {
    if (isCheckLog(c.logs[l])) rankingRow(h, c.logs[l], 0);
  }
  h.raw("</table>\n");
}

void clocksTable(Html& h, const Contest& c, int window) {
  h.raw("<h2>Clocks</h2>\n<p>A log's minute minus its partners', the median over its OK QSOs ");
  h.raw("and its NILs' near misses within 60 minutes; no verdict changes for it.</p>\n");
  h.raw("<table id=\"clocks\">\n");
  row(h, {"Station", "Offset minutes", "QSO's", "Beyond the window"}, 4);
  for (const StationOffset& o : clockOffsetsOf(c)) {
    // Marked only from 3 QSOs on and strictly outside the window, either way: with a window of 5,
    // an offset of -6 over 3 QSOs is marked, one of 5 is not, nor is 20 over 2 QSOs.
    const bool beyond = o.offset.qsos >= 3 && std::fabs(o.offset.minutes) > window;
    h.raw("<tr><td class=\"l\">").text(c.logs[o.log].station).raw("</td><td>");
    if (o.offset.minutes > 0) h.raw("+");
    h.coord(o.offset.minutes).raw("</td><td>").num(o.offset.qsos).raw("</td><td>");
    h.raw(beyond ? "yes" : "").raw("</td></tr>\n");
  }
  h.raw("</table>\n");
}

void noLogTable(Html& h, const Contest& c) {
  h.raw("<h2>Calls without a log</h2>\n<table id=\"nolog\">\n");
  row(h, {"Call", "QSO's", "Logs"}, 3);
  for (const CallWithoutLog& w : callsWithoutLogOf(c))
    row(h, {w.call, number(w.qsos), number(w.logs)});
  h.raw("</table>\n");
}

}  // namespace

std::string indexPage(const Contest& c, int window) {
  std::string page;
  makePart(page, [&](Html& h) {
    h.raw(
         "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
         "<meta charset=\"utf-8\"/>\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
         "<title>Results of the check</title>\n<style>")
        .raw(kPageStyle)
        .raw("</style>\n</head>\n<body>\n<h1>Results of the check</h1>\n<p>");
    // These targets must match the names writeOut gives the files beside this page.
    link(h, "report.txt", "The committee's report");
    h.raw(", ");
    link(h, "results.csv", "results.csv");
    h.raw(", ");
    link(h, "qsos.csv", "qsos.csv");
    h.raw(".</p>\n");
    totalsTable(h, c, window);
    rankingTable(h, c);
    clocksTable(h, c, window);
    noLogTable(h, c);
    h.raw("</body>\n</html>\n");
  });
  return page;
}

}  // namespace qv
