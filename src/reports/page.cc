#include "reports/page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "base/parallel.h"
#include "contest/calendar.h"
#include "reports/page_parts.h"

namespace qv {

namespace {

// The most QSOs within `minutes` consecutive minute stamps of `stamps`
// (sorted), and the first stamp of the earliest such window.
std::pair<std::size_t, std::int32_t> best(const std::vector<std::int32_t>& stamps, int minutes) {
  std::size_t most = 0, to = 0;
  std::int32_t from = 0;
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    to = std::max(to, i);
    while (to < stamps.size() && stamps[to] < stamps[i] + minutes)
      ++to;
    if (to - i > most) {
      most = to - i;
      from = stamps[i];
    }
  }
  return {most, from};
}

// `stamps` in order. A minute stamp is below 2^23 (months and days of two
// digits), so two passes of a radix sort of 12 bits each do it, in time
// linear in the QSOs; a log whose stamps are in order already is left so.
void sortStamps(std::vector<std::int32_t>& stamps) {
  if (std::is_sorted(stamps.begin(), stamps.end())) return;
  if (std::any_of(stamps.begin(), stamps.end(),
                  [](std::int32_t s) { return s < 0 || s >= 1 << 24; })) {
    std::sort(stamps.begin(), stamps.end());
    return;
  }
  std::vector<std::int32_t> other(stamps.size());
  for (const int shift : {0, 12}) {
    std::vector<std::size_t> start(4097, 0);
    for (const std::int32_t s : stamps)
      ++start[static_cast<std::size_t>((s >> shift) & 4095) + 1];
    for (std::size_t k = 1; k < start.size(); ++k)
      start[k] += start[k - 1];
    for (const std::int32_t s : stamps)
      other[start[static_cast<std::size_t>((s >> shift) & 4095)]++] = s;
    stamps.swap(other);
  }
}

// The minute stamps of the night's QSOs, and of the counted ones, each in
// order.
struct Stamps {
  std::vector<std::int32_t> judged, counted;
};
Stamps stampsOf(const PageNight& n) {
  Stamps s;
  s.judged.reserve(n.qsos.size());
  for (const PageQso& q : n.qsos) {
    s.judged.push_back(q.stamp);
    if (counted(n, q)) s.counted.push_back(q.stamp);
  }
  sortStamps(s.judged);
  sortStamps(s.counted);
  return s;
}

// "yyyy-mm-dd hhmm" of the first QSO of `stamp`.
std::string timeOfStamp(const PageNight& n, std::int32_t stamp) {
  for (const PageQso& q : n.qsos) {
    if (q.stamp == stamp) {
      return std::string(pageTextOf(n, q, kPageDate)) + " " +
             std::string(pageTextOf(n, q, kPageTime));
    }
  }
  return "";
}

// The night's QSOs of a real day and time, in the order of their minutes,
// those of one minute in the order of the log: a radix sort of 16 bits a
// pass over the minutes from the first, as long as they span less than 2^32
// minutes (8000 years), which is linear in the QSOs.
std::vector<std::uint32_t> inTimeOrder(const PageNight& n) {
  std::vector<std::uint32_t> order;
  order.reserve(n.qsos.size());
  std::int64_t first = 0, last = 0;
  bool inOrder = true;
  for (std::uint32_t i = 0; i < n.qsos.size(); ++i) {
    const PageQso& q = n.qsos[i];
    if (!q.hasHour) continue;
    inOrder = inOrder && (order.empty() || q.minute >= last);
    first = order.empty() ? q.minute : std::min(first, q.minute);
    last = order.empty() ? q.minute : std::max(last, q.minute);
    order.push_back(i);
  }
  if (inOrder) return order;
  const auto earlier = [&n](std::uint32_t a, std::uint32_t b) {
    return n.qsos[a].minute < n.qsos[b].minute;
  };
  if (last - first >= std::int64_t{1} << 32) {
    std::stable_sort(order.begin(), order.end(), earlier);
    return order;
  }
  // Each QSO as its minute from the first and its index, side by side.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> keyed(order.size()), other(order.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    keyed[k] = {static_cast<std::uint32_t>(n.qsos[order[k]].minute - first), order[k]};
  for (const int shift : {0, 16}) {
    std::vector<std::size_t> start(65537, 0);
    for (const auto& [minute, i] : keyed)
      ++start[(minute >> shift & 0xFFFF) + 1];
    for (std::size_t k = 1; k < start.size(); ++k)
      start[k] += start[k - 1];
    for (const auto& entry : keyed)
      other[start[entry.first >> shift & 0xFFFF]++] = entry;
    keyed.swap(other);
  }
  for (std::size_t k = 0; k < keyed.size(); ++k)
    order[k] = keyed[k].second;
  return order;
}

void summaryParagraph(Html& h, const PageNight& n, const Stamps& stamps) {
  const RunTotals& t = n.totals;
  const auto [hourBest, hourFrom] = best(stamps.counted, 60);
  h.raw("<p id=\"summary\">").text(n.station);
  h.raw(" made ").num(t.rowsDone).raw(" QSO's, ").num(sumOfSix(t.qsosPerBand));
  h.raw(n.checked ? " of which counted, for a checked score of "
                  : " of which counted, for a claimed score of ");
  h.num(t.score).raw(" with ");
  h.num(sumOfSix(t.newRegionsPerBand)).raw(" new regions");
  // The QSOs of calls the country file does not know are of no country.
  const auto countries = static_cast<std::int64_t>(
      std::count_if(n.countries.begin(), n.countries.end(),
                    [](const PageCountry& c) { return !isUnknownCountry(c); }));
  if (countries > 0) {
    h.raw(" and QSO's with ").num(countries);
    h.raw(countries == 1 ? " country" : " countries");
  }
  if (hourBest > 0) {
    h.raw("; the best 60 minutes brought ").num(static_cast<std::int64_t>(hourBest));
    h.raw(" counted QSO's from ").text(timeOfStamp(n, hourFrom));
  }
  h.raw(".</p>\n");
}

void scoreSection(Html& h, const PageNight& n) {
  const RunTotals& t = n.totals;
  h.raw("<h2>Score</h2>\n<table id=\"score\">\n");
  row(h, {"Station", n.station}, 1);
  row(h, {"Category", n.category}, 1);
  row(h, {"Contest", n.contest}, 1);
  if (n.checked) {
    // The committee's check: the log's claim, the rules' score of the log
    // alone, and what the cross-check left.
    row(h, {"Claimed in the log", n.claimed}, 1);
    row(h, {"Scored by the rules", number(n.scoredScore)}, 1);
    row(h, {"Checked", number(n.checkedScore)}, 1);
  } else {
    row(h, {"Claimed score", number(t.score)}, 1);
  }
  row(h, {"Counted QSO's", number(sumOfSix(t.qsosPerBand))}, 1);
  row(h, {"Judged QSO's", number(t.rowsDone)}, 1);
  h.raw("</table>\n<table id=\"bands\">\n");
  row(h, {"Band", "QSO's", "Points", "New regions"}, 4);
  for (const int band : {kBand160, kBand80}) {
    const int i = band - 1;
    row(h, {kBandTable[i].bandName, number(t.qsosPerBand[i]), number(t.pointsPerBand[i]),
            number(t.newRegionsPerBand[i])});
  }
  row(h, {"Total", number(sumOfSix(t.qsosPerBand)), number(sumOfSix(t.pointsPerBand)),
          number(sumOfSix(t.newRegionsPerBand))});
  h.raw("</table>\n");
}

// Why the QSOs that did not count did not: a row for each cause that some
// QSO has, in the order of the rules, with its Remark, its number of QSOs
// and a link to the first of them.
void refusedSection(Html& h, const PageNight& n) {
  std::int64_t count[kCauses] = {};
  std::size_t first[kCauses] = {};
  for (std::size_t i = 0; i < n.qsos.size(); ++i) {
    const auto c = static_cast<std::size_t>(n.qsos[i].cause);
    if (c != 0 && count[c]++ == 0) first[c] = i;
  }
  h.raw("<h2>Why QSO's did not count</h2>\n<table id=\"refused\">\n");
  row(h, {"Remark", "Cause", "QSO's", "First"}, 4);
  for (int c = 1; c < kCauses; ++c) {
    if (count[c] == 0) continue;
    const PageQso& q = n.qsos[first[c]];
    h.raw("<tr><td class=\"l\">").text(remarkText(kRemarkOfCause[c]).view());
    h.raw("</td><td class=\"l\">").text(kCauseWords[c]).raw("</td><td>").num(count[c]);
    h.raw("</td><td class=\"l\"><a href=\"#q").num(static_cast<std::int64_t>(first[c] + 1));
    h.raw("\">").text(pageTextOf(n, q, kPageTime)).raw(" ").text(pageTextOf(n, q, kPageCallsign));
    h.raw("</a></td></tr>\n");
  }
  h.raw("</table>\n");
}

struct Counts {
  std::int64_t judged = 0, counted = 0, points = 0;
};

// One row of the rates table: `label` and the counts of all bands, then of
// each band group.
void ratesRow(Html& h, std::string_view label, const std::array<Counts, 3>& counts) {
  h.raw("<tr><th>").text(label).raw("</th>");
  Counts all;
  for (const Counts& c : counts) {
    all.judged += c.judged;
    all.counted += c.counted;
    all.points += c.points;
  }
  for (const Counts* c : {static_cast<const Counts*>(&all), &counts[0], &counts[1], &counts[2]}) {
    h.raw("<td>").num(c->judged).raw("</td><td>").num(c->counted).raw("</td><td>");
    h.num(c->points).raw("</td>");
  }
  h.raw("</tr>\n");
}

// A row per clock hour from the first QSO's to the last's, every hour
// between as well, a run of three or more without a QSO as one row.
void ratesTable(Html& h, const PageNight& n, const std::vector<std::uint32_t>& order,
                const std::vector<HourRun>& runs) {
  h.raw("<div class=\"wide\"><table id=\"rates\">\n");
  row(h,
      {"Hour", "all judged", "all counted", "all points", "160 m judged", "160 m counted",
       "160 m points", "80 m judged", "80 m counted", "80 m points", "other judged",
       "other counted", "other points"},
      13);
  std::array<Counts, 3> total{};
  std::size_t next = 0;
  for (const HourRun& run : runs) {
    std::array<Counts, 3> counts{};
    for (; next < order.size() && floorDiv(n.qsos[order[next]].minute, 60) <= run.last; ++next) {
      const PageQso& q = n.qsos[order[next]];
      Counts& c = counts[static_cast<std::size_t>(groupOf(q.band))];
      ++c.judged;
      c.counted += counted(n, q) ? 1 : 0;
      c.points += q.pointsSum;
    }
    for (std::size_t g = 0; g < 3; ++g) {
      total[g].judged += counts[g].judged;
      total[g].counted += counts[g].counted;
      total[g].points += counts[g].points;
    }
    ratesRow(h, hourRunLabel(run), counts);
  }
  ratesRow(h, "Total", total);
  h.raw("</table></div>\n");
}

void ratesSection(Html& h, const PageNight& n) {
  h.raw("<h2>Rates</h2>\n");
  const std::vector<std::uint32_t> order = inTimeOrder(n);
  const std::vector<HourRun> runs = hourRunsOf(n, order);
  ratesTable(h, n, order, runs);
  rateChart(h, n, order, runs);
}

void bestSection(Html& h, const PageNight& n, const Stamps& stamps) {
  h.raw("<h2>Best minutes</h2>\n<table id=\"best\">\n");
  row(h, {"Window", "Judged QSO's", "From", "Counted QSO's", "From"}, 5);
  for (const int minutes : {10, 60}) {
    const auto [j, jFrom] = best(stamps.judged, minutes);
    const auto [c, cFrom] = best(stamps.counted, minutes);
    row(h,
        {number(minutes) + " minutes", number(static_cast<std::int64_t>(j)),
         j == 0 ? "" : timeOfStamp(n, jFrom), number(static_cast<std::int64_t>(c)),
         c == 0 ? "" : timeOfStamp(n, cFrom)},
        1);
  }
  h.raw("</table>\n");
}

void regionsTable(Html& h, const PageNight& n) {
  h.raw("<h2>Regions and countries</h2>\n<table id=\"regions\">\n");
  row(h, {"Region", "Country", "Band", "Mode", "Period", "QSO"}, 6);
  for (std::size_t i = 0; i < n.qsos.size(); ++i) {
    const PageQso& q = n.qsos[i];
    if (q.regionPoints == 0) continue;
    h.raw("<tr><td class=\"l\">").text(pageTextOf(n, q, kPageReceivedCode));
    h.raw("</td><td class=\"l\">").text(n.countries[q.country].prefix);
    h.raw("</td><td>").text(bandNameOf(q)).raw("</td><td>").text(pageTextOf(n, q, kPageMode));
    h.raw("</td><td>").text(std::string_view(&q.period, 1));
    h.raw("</td><td class=\"l\"><a href=\"#q").num(static_cast<std::int64_t>(i + 1)).raw("\">");
    h.text(pageTextOf(n, q, kPageTime)).raw(" ").text(pageTextOf(n, q, kPageCallsign));
    h.raw("</a></td></tr>\n");
  }
  h.raw("</table>\n");
}

// True when the night's QSOs hold more than one date.
bool manyDates(const PageNight& n) {
  if (n.qsos.empty()) return false;
  const std::string_view first = pageTextOf(n, n.qsos.front(), kPageDate);
  return std::any_of(n.qsos.begin(), n.qsos.end(),
                     [&](const PageQso& q) { return pageTextOf(n, q, kPageDate) != first; });
}

// A row of the QSOs' table, an anchor the charts and tables link to; with
// its date when the night has several.
void qsoRow(Html& h, const PageNight& n, std::size_t i, bool dates) {
  const PageQso& q = n.qsos[i];
  // The row's number, made once and written twice.
  char number[24];
  const std::string_view digits(
      number,
      static_cast<std::size_t>(std::to_chars(number, number + sizeof number, i + 1).ptr - number));
  h.raw("<tr id=\"q").raw(digits).raw("\"><td>").raw(digits).raw("</td><td>");
  h.text(bandNameOf(q)).raw("</td><td>");
  if (dates) h.text(pageTextOf(n, q, kPageDate)).raw("</td><td>");
  h.text(pageTextOf(n, q, kPageTime)).raw("</td><td>");
  h.text(pageTextOf(n, q, kPageCallsign)).raw("</td><td>").text(pageTextOf(n, q, kPageSent));
  h.raw("</td><td>").text(pageTextOf(n, q, kPageReceived)).raw("</td><td>").num(q.qsoPoints);
  h.raw("</td><td>").num(q.regionPoints).raw("</td><td>").num(q.pointsSum);
  // The Remark titled with its cause.
  if (q.cause == Cause::None) {
    h.raw("</td><td>");
  } else {
    h.raw("</td><td title=\"").text(kCauseWords[static_cast<int>(q.cause)]).raw("\">");
  }
  h.text(pageTextOf(n, q, kPageRemark));
  // A removed QSO marked apart from a kept one.
  if (n.checked) {
    h.raw(q.removed ? "</td><td class=\"removed\">" : "</td><td>")
        .text(pageTextOf(n, q, kPageVerdict));
    if (q.removed) h.raw(" (removed)");
  }
  h.raw("</td></tr>\n");
}

void qsosHead(Html& h, const PageNight& n, bool dates) {
  h.raw("<h2>QSO's</h2>\n<div class=\"wide\"><table id=\"qsos\">\n<tr>");
  for (const char* head : {"No.", "Band", dates ? "Date" : "", "Time", "Callsign", "TX", "RX",
                           "QSO", "Reg", "Sum", "Remark", n.checked ? "Verdict" : ""}) {
    if (*head != '\0') h.raw("<th>").raw(head).raw("</th>");
  }
  h.raw("</tr>\n");
}

void qsosSection(Html& h, const PageNight& n) {
  const bool dates = manyDates(n);
  qsosHead(h, n, dates);
  for (std::size_t i = 0; i < n.qsos.size(); ++i)
    qsoRow(h, n, i, dates);
  h.raw("</table></div>\n");
}

// The QSOs' rows are made apart in parts of this many.
constexpr std::size_t kRowsOfPart = 4096;

// The parts of the QSOs' rows.
std::size_t rowPartsOf(const PageNight& n) {
  return (n.qsos.size() + kRowsOfPart - 1) / kRowsOfPart;
}

// The rows of the QSOs' part `part`, made apart into `out`.
void rowsPart(std::string& out, const PageNight& n, std::size_t part, bool dates) {
  const std::size_t from = part * kRowsOfPart;
  makePart(out, [&](Html& p) {
    for (std::size_t q = from; q < std::min(n.qsos.size(), from + kRowsOfPart); ++q)
      qsoRow(p, n, q, dates);
  });
}

// The QSOs' table, its rows made in groups of parts on up to `threads`
// threads, so that only a group of them is in memory at once; the first
// group, `rows`, made already.
void qsosInParts(Html& h, const PageNight& n, unsigned threads, std::vector<std::string>& rows,
                 bool dates) {
  qsosHead(h, n, dates);
  const std::size_t rowParts = rowPartsOf(n);
  const std::size_t group = rows.size();
  for (std::size_t first = 0; first < rowParts; first += group) {
    const std::size_t made = std::min(group, rowParts - first);
    if (first > 0)
      inParallel(made, threads, [&](std::size_t i) { rowsPart(rows[i], n, first + i, dates); });
    for (std::size_t i = 0; i < made; ++i)
      h.raw(rows[i]);
  }
  h.raw("</table></div>\n");
}

// The sections after the head made on up to `threads` threads, each apart,
// with the first group of the QSOs' rows, then handed on in their order, and
// the rest of the QSOs' table in parts.
void sectionsAtOnce(Html& h, const PageNight& n, unsigned threads) {
  const bool dates = manyDates(n);
  std::string parts[6];
  const std::function<void(std::size_t)> sections = [&](std::size_t i) {
    switch (i) {
      case 0: {
        const Stamps stamps = stampsOf(n);
        makePart(parts[0], [&](Html& p) {
          summaryParagraph(p, n, stamps);
          scoreSection(p, n);
          refusedSection(p, n);
        });
        makePart(parts[3], [&](Html& p) { bestSection(p, n, stamps); });
        break;
      }
      case 1:
      case 2: {
        // The rates' table and chart apart, each from the QSOs in time order.
        const std::vector<std::uint32_t> order = inTimeOrder(n);
        const std::vector<HourRun> runs = hourRunsOf(n, order);
        if (i == 1) {
          makePart(parts[1], [&](Html& p) {
            p.raw("<h2>Rates</h2>\n");
            ratesTable(p, n, order, runs);
          });
        } else {
          makePart(parts[2], [&](Html& p) { rateChart(p, n, order, runs); });
        }
        break;
      }
      case 3:
        makePart(parts[4], [&](Html& p) { regionsTable(p, n); });
        break;
      default:
        makePart(parts[5], [&](Html& p) { countriesSection(p, n); });
        break;
    }
  };
  constexpr std::size_t kSections = 5;
  std::vector<std::string> rows(std::min(2 * static_cast<std::size_t>(threads), rowPartsOf(n)));
  inParallel(kSections + rows.size(), threads, [&](std::size_t i) {
    if (i < kSections) return sections(i);
    rowsPart(rows[i - kSections], n, i - kSections, dates);
  });
  for (std::string& part : parts) {
    h.raw(part);
    std::string().swap(part);
  }
  qsosInParts(h, n, threads, rows, dates);
}

}  // namespace

std::string pageText(std::string_view s) {
  std::string out;
  makePart(out, [&](Html& h) { h.text(s); });
  return out;
}

void writePageOf(const PageNight& n, const std::function<void(std::string_view)>& write,
                 unsigned threads) {
  Html h{write};
  h.raw(
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n");
  // A followed night's page is written again as the log grows.
  if (n.live) h.raw("<meta http-equiv=\"refresh\" content=\"30\"/>\n");
  h.raw("<title>");
  h.text(n.station).raw(" - the night at a glance</title>\n<style>").raw(kPageStyle);
  h.raw("</style>\n</head>\n<body>\n");
  if (n.live) liveSection(h, n);
  h.raw("<h1>").text(n.station);
  if (!n.contest.empty()) h.raw(" - ").text(n.contest);
  h.raw("</h1>\n");
  if (threads > 1 && n.qsos.size() >= 2 * kRowsOfPart) {
    sectionsAtOnce(h, n, threads);
  } else {
    // The night in a paragraph, ready to copy into a club report.
    const Stamps stamps = stampsOf(n);
    summaryParagraph(h, n, stamps);
    scoreSection(h, n);
    refusedSection(h, n);
    ratesSection(h, n);
    bestSection(h, n, stamps);
    regionsTable(h, n);
    countriesSection(h, n);
    qsosSection(h, n);
  }
  h.raw("</body>\n</html>\n");
  h.finish();
}

std::string pageOf(const PageNight& night, unsigned threads) {
  std::string page;
  writePageOf(
      night, [&page](std::string_view piece) { page.append(piece); }, threads);
  return page;
}

}  // namespace qv
