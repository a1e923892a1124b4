// The station page: its tables' numbers for small nights worked out by hand,
// its texts escaped, and, where the tools are there, well-formed XML that a
// real browser lays out with every chart's text inside its chart and no two
// labels over each other.
#include "reports/page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <sstream>
#include <string>
#include <vector>

#include "browser_check.h"
#include "contest/calendar.h"
#include "scoring/minute_stamp.h"
#include "test_support.h"

namespace qv {
namespace {

// A judged QSO as a test writes it down: its numbers and texts, and the
// country it was worked in.
struct HandQso {
  PageQso numbers;
  std::string date, time, callsign = "QQ1AB", mode = "PH", sent = "KV001", received = "ZP001",
                          receivedCode = "ZP", remark, verdict;
  std::string country = "QQ", countryName;
  CountryPlace place;
};

// A judged QSO of 19 December 2026 at `time` (hhmm) on `band`; counted with
// `points` (and 10 of them a region's) unless `remark` says why not.
HandQso qso(const std::string& time, int band, int points = 2, const std::string& remark = "",
            const std::string& date = "2026-12-19") {
  HandQso h;
  PageQso& q = h.numbers;
  q.band = static_cast<std::uint8_t>(band);
  h.date = date;
  h.time = time;
  q.stamp = minuteStampOf(std::string_view(date + " " + time));
  const auto minute = absoluteMinuteOf(date, time);
  q.hasHour = minute.has_value();
  q.minute = minute.value_or(0);
  q.period = '1';
  h.remark = remark;
  if (remark.empty()) {
    q.qsoPoints = 2;
    q.regionPoints = static_cast<std::uint8_t>(points - 2);
    q.pointsSum = static_cast<std::uint8_t>(points);
  }
  return h;
}

// The same QSO worked in `country` at `place`.
HandQso in(HandQso q, const std::string& country, CountryPlace place) {
  q.country = country;
  q.place = place;
  return q;
}

PageNight night(const std::vector<HandQso>& qsos) {
  PageNight n;
  n.station = "QY2BB";
  n.category = "SINGLE-OP";
  for (const HandQso& h : qsos) {
    const std::string_view texts[kPageTexts] = {h.date,         h.time,   h.callsign,
                                                h.mode,         h.sent,   h.received,
                                                h.receivedCode, h.remark, h.verdict};
    addPageQso(n, h.numbers, texts, {h.country, h.place, kNoCountry, h.countryName});
    ++n.totals.rowsDone;
    if (!h.remark.empty()) continue;
    const PageQso& q = h.numbers;
    ++n.totals.qsosPerBand[q.band - 1];
    n.totals.pointsPerBand[q.band - 1] += q.pointsSum;
    n.totals.score += q.pointsSum;
    if (q.regionPoints != 0) ++n.totals.newRegionsPerBand[q.band - 1];
  }
  return n;
}

// The rows of the table `id` of `page`, each the texts of its cells joined
// by "|".
std::vector<std::string> tableRows(const std::string& page, const std::string& id) {
  std::vector<std::string> rows;
  const std::size_t start = page.find("<table id=\"" + id + "\">");
  if (start == std::string::npos) return rows;
  const std::size_t end = page.find("</table>", start);
  std::size_t at = start;
  while ((at = page.find("<tr", at)) < end) {
    const std::size_t close = page.find("</tr>", at);
    std::string cells, text;
    bool inTag = false, first = true;
    for (std::size_t i = page.find('>', at) + 1; i < close; ++i) {
      const char c = page[i];
      if (c == '<') {
        inTag = true;
        if (page.compare(i, 4, "<td>") == 0 || page.compare(i, 4, "<th>") == 0 ||
            page.compare(i, 4, "<td ") == 0) {
          if (!first) cells += "|";
          first = false;
        }
      } else if (c == '>') {
        inTag = false;
      } else if (!inTag) {
        cells += c;
      }
    }
    // The entities the page writes, back to their characters.
    for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&#39;", "'"},
                                    {"&quot;", "\""},
                                    {"&lt;", "<"},
                                    {"&gt;", ">"},
                                    {"&amp;", "&"}}) {
      for (std::size_t e; (e = cells.find(entity)) != std::string::npos;)
        cells.replace(e, entity.size(), c);
    }
    rows.push_back(cells);
    at = close;
  }
  return rows;
}

TEST(Page, TablesOfSmallNights) {
  struct Case {
    std::string what;
    std::vector<HandQso> qsos;
    std::string table;
    std::vector<std::string> rows;
  } cases[] = {
      {"an empty night: a total row alone",
       {},
       "rates",
       {"Hour|all judged|all counted|all points|160 m judged|160 m counted|160 m points|80 m "
        "judged|80 m counted|80 m points|other judged|other counted|other points",
        "Total|0|0|0|0|0|0|0|0|0|0|0|0"}},
      {"an empty night's best minutes",
       {},
       "best",
       {"Window|Judged QSO's|From|Counted QSO's|From", "10 minutes|0||0|", "60 minutes|0||0|"}},
      {"one QSO",
       {qso("1702", 1, 12)},
       "rates",
       {"Hour|all judged|all counted|all points|160 m judged|160 m counted|160 m points|80 m "
        "judged|80 m counted|80 m points|other judged|other counted|other points",
        "2026-12-19 17:00|1|1|12|1|1|12|0|0|0|0|0|0", "Total|1|1|12|1|1|12|0|0|0|0|0|0"}},
      // Every hour between the first and the last, an empty one as 0.
      {"QSOs in every period, one band each",
       {qso("1702", 1, 12), qso("1959", 2, 0, "TT"), qso("2110", 3, 12)},
       "rates",
       {"Hour|all judged|all counted|all points|160 m judged|160 m counted|160 m points|80 m "
        "judged|80 m counted|80 m points|other judged|other counted|other points",
        "2026-12-19 17:00|1|1|12|1|1|12|0|0|0|0|0|0", "2026-12-19 18:00|0|0|0|0|0|0|0|0|0|0|0|0",
        "2026-12-19 19:00|1|0|0|0|0|0|1|0|0|0|0|0", "2026-12-19 20:00|0|0|0|0|0|0|0|0|0|0|0|0",
        "2026-12-19 21:00|1|1|12|0|0|0|0|0|0|1|1|12", "Total|3|2|24|1|1|12|1|0|0|1|1|12"}},
      // Three dates: a run of three or more empty hours is one row, named by
      // its first and last hour (the last with its date when it is another).
      {"a night over three dates",
       {qso("1702", 1, 12), qso("2110", 1), qso("1705", 2, 12, "", "2026-12-20"),
        qso("1706", 2, 0, "TT", "2026-12-21")},
       "rates",
       {"Hour|all judged|all counted|all points|160 m judged|160 m counted|160 m points|80 m "
        "judged|80 m counted|80 m points|other judged|other counted|other points",
        "2026-12-19 17:00|1|1|12|1|1|12|0|0|0|0|0|0",
        "2026-12-19 18:00 to 20:00|0|0|0|0|0|0|0|0|0|0|0|0",
        "2026-12-19 21:00|1|1|2|1|1|2|0|0|0|0|0|0",
        "2026-12-19 22:00 to 2026-12-20 16:00|0|0|0|0|0|0|0|0|0|0|0|0",
        "2026-12-20 17:00|1|1|12|0|0|0|1|1|12|0|0|0",
        "2026-12-20 18:00 to 2026-12-21 16:00|0|0|0|0|0|0|0|0|0|0|0|0",
        "2026-12-21 17:00|1|0|0|0|0|0|1|0|0|0|0|0", "Total|4|3|26|2|2|14|2|1|12|0|0|0"}},
      // Four months: three rows, not some 2,900.
      {"a log spanning four months",
       {qso("1700", 1, 12, "", "2026-09-01"), qso("1700", 1, 2, "", "2026-12-30")},
       "rates",
       {"Hour|all judged|all counted|all points|160 m judged|160 m counted|160 m points|80 m "
        "judged|80 m counted|80 m points|other judged|other counted|other points",
        "2026-09-01 17:00|1|1|12|1|1|12|0|0|0|0|0|0",
        "2026-09-01 18:00 to 2026-12-30 16:00|0|0|0|0|0|0|0|0|0|0|0|0",
        "2026-12-30 17:00|1|1|2|1|1|2|0|0|0|0|0|0", "Total|2|2|14|2|2|14|0|0|0|0|0|0"}},
      {"all QSOs in one minute",
       {qso("1800", 1, 12), qso("1800", 1), qso("1800", 1, 0, "<30MIN")},
       "best",
       {"Window|Judged QSO's|From|Counted QSO's|From",
        "10 minutes|3|2026-12-19 1800|2|2026-12-19 1800",
        "60 minutes|3|2026-12-19 1800|2|2026-12-19 1800"}},
      // Windows [t, t+N): 18:30 to 19:29 holds four (as does 18:50 to
      // 19:49, later), 18:50 to 18:59 two.
      {"the best 60 minutes across two periods",
       {qso("1700", 1, 12), qso("1830", 1), qso("1850", 1), qso("1855", 1), qso("1929", 2, 12),
        qso("1931", 2)},
       "best",
       {"Window|Judged QSO's|From|Counted QSO's|From",
        "10 minutes|2|2026-12-19 1850|2|2026-12-19 1850",
        "60 minutes|4|2026-12-19 1830|4|2026-12-19 1830"}},
      // A log out of time order: its hours and windows as if in order.
      {"QSOs out of order, hours",
       {qso("1830", 1), qso("1705", 1, 12), qso("1810", 2), qso("1702", 2, 0, "DUPE")},
       "rates",
       {"Hour|all judged|all counted|all points|160 m judged|160 m counted|160 m points|80 m "
        "judged|80 m counted|80 m points|other judged|other counted|other points",
        "2026-12-19 17:00|2|1|12|1|1|12|1|0|0|0|0|0", "2026-12-19 18:00|2|2|4|1|1|2|1|1|2|0|0|0",
        "Total|4|3|16|2|2|14|2|1|2|0|0|0"}},
      {"QSOs out of order, windows",
       {qso("1830", 1), qso("1705", 1, 12), qso("1810", 2), qso("1702", 2, 0, "DUPE")},
       "best",
       {"Window|Judged QSO's|From|Counted QSO's|From",
        "10 minutes|2|2026-12-19 1702|1|2026-12-19 1705",
        "60 minutes|2|2026-12-19 1702|2|2026-12-19 1810"}},
      {"one band only",
       {qso("2105", 2, 12), qso("2115", 2)},
       "bands",
       {"Band|QSO's|Points|New regions", "160|0|0|0", "80|2|14|1", "Total|2|14|1"}},
      {"the regions counted, each with the QSO that earned it",
       {qso("1702", 1, 12), qso("1705", 1), qso("1710", 2, 12)},
       "regions",
       {"Region|Country|Band|Mode|Period|QSO", "ZP|QQ|160|PH|1|1702 QQ1AB",
        "ZP|QQ|80|PH|1|1710 QQ1AB"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tableRows(pageOf(night(c.qsos)), c.table), c.rows) << c.what;
}

// The sum of `data-qsos` over the rate chart's rects of class `cls`.
std::int64_t chartSum(const std::string& page, const std::string& cls) {
  std::int64_t sum = 0;
  const std::string tag = "<rect class=\"" + cls + "\" data-qsos=\"";
  for (std::size_t at = 0; (at = page.find(tag, at)) != std::string::npos; at += tag.size())
    sum += std::stoll(page.substr(at + tag.size()));
  return sum;
}

TEST(Page, TheChartHoldsEveryJudgedQsoByItsClass) {
  // Counted: three on 160 m (two in one bin), one on 80 m, one on 20 m; not
  // counted: CHK, TT and the rules' three Remarks; and one of no time of day.
  std::vector<HandQso> qsos = {qso("1702", 1, 12),
                               qso("1705", 1),
                               qso("1733", 1),
                               qso("1740", 2, 12),
                               qso("1810", 4, 12),
                               qso("1811", 1, 0, "CHK"),
                               qso("1903", 2, 0, "TT"),
                               qso("1904", 2, 0, ">15SKIP"),
                               qso("1905", 2, 0, "<5MIN"),
                               qso("1906", 1, 0, "<30MIN"),
                               qso("25xx", 1, 0, "CHK")};
  qsos[5].numbers.cause = Cause::NoExchange;
  qsos[6].numbers.cause = Cause::PhoneOutside1;
  qsos[7].numbers.cause = Cause::Over15Changes;
  qsos[8].numbers.cause = Cause::Within5Min;
  qsos[9].numbers.cause = Cause::Within30Min;
  qsos[10].numbers.cause = Cause::NoExchange;
  const PageNight n = night(qsos);
  const std::string page = pageOf(n);
  // The summary's numbers: counted per band, and the others.
  EXPECT_EQ(chartSum(page, "q-160"), n.totals.qsosPerBand[0]);
  EXPECT_EQ(chartSum(page, "q-80"), n.totals.qsosPerBand[1]);
  EXPECT_EQ(chartSum(page, "q-other"), 1);
  EXPECT_EQ(chartSum(page, "r-chk"), 1);  // the other CHK has no time of day
  EXPECT_EQ(chartSum(page, "r-tt"), 1);
  EXPECT_EQ(chartSum(page, "r-rules"), 3);
  EXPECT_NE(page.find("1 QSO&#39;s without a time of day stand in no bin"), std::string::npos);
  // Two 160 m QSOs in the bin of 17:00, titled with it.
  EXPECT_NE(page.find("data-qsos=\"2\""), std::string::npos);
  EXPECT_NE(page.find("<title>2026-12-19 17:00, counted on 160 m: 2 QSO's</title>"),
            std::string::npos);
  // The periods behind: the first from 17:00, the second named.
  EXPECT_NE(page.find(">1: PH</text>"), std::string::npos);
  EXPECT_NE(page.find(">2</text>"), std::string::npos);
  // Why they did not count, each cause with its first QSO.
  EXPECT_EQ(tableRows(page, "refused"),
            (std::vector<std::string>{"Remark|Cause|QSO's|First",
                                      "CHK|no received number or code|2|1811 QQ1AB",
                                      "TT|phone outside period 1|1|1903 QQ1AB",
                                      ">15SKIP|more than 15 band changes in the hour|1|1904 QQ1AB",
                                      "<5MIN|within 5 minutes of a band change|1|1905 QQ1AB",
                                      "<30MIN|a repeat within 30 minutes|1|1906 QQ1AB"}));
  // Every QSO counted: the table's head alone.
  EXPECT_EQ(tableRows(pageOf(night({qso("1702", 1, 12)})), "refused"),
            std::vector<std::string>{"Remark|Cause|QSO's|First"});
}

TEST(Page, PeriodsShadedWhereverTheHoursHoldThem) {
  // From 18:00: the second hour of the first period is shaded, and named.
  const std::string page = pageOf(night({qso("1810", 1, 12), qso("1905", 2, 12)}));
  EXPECT_NE(page.find(">1: PH</text>"), std::string::npos);
  EXPECT_NE(page.find(">2</text>"), std::string::npos);
  // The first hour of each date is labelled with its date.
  const std::string dates =
      pageOf(night({qso("2250", 1, 12), qso("1705", 1, 12, "", "2026-12-20")}));
  EXPECT_NE(dates.find(">2026-12-19</text>"), std::string::npos);
  EXPECT_NE(dates.find(">2026-12-20</text>"), std::string::npos);
}

// The countries' table and map: places from the country file, distances and
// bearings from the map's centre worked out on a sphere of 6371 km.
TEST(Page, CountriesOnTheMap) {
  const CountryPlace origin{true, 0, 0}, east{true, 0, 90}, north{true, 45, 0}, south{true, -30, 0};
  HandQso named = in(qso("1703", 1), "QA", east);
  named.countryName = "Qa Land";
  const std::vector<HandQso> qsos = {
      in(qso("1702", 1), "QB", north), named, in(qso("1704", 1), "QA", east),
      in(qso("1705", 2), "QC", south), in(qso("1706", 2), "????", {})};
  PageNight n = night(qsos);
  n.home = origin;
  std::string page = pageOf(n);
  // Each country by its prefix and name; the calls of no country last, in
  // a row of their own.
  EXPECT_EQ(tableRows(page, "countries"),
            (std::vector<std::string>{"Prefix|Country|QSO's|Latitude|Longitude|Distance km|Bearing",
                                      "QA|Qa Land|2|0.00 N|90.00 E|10008|90",
                                      "QB||1|45.00 N|0.00 E|5004|0",
                                      "QC||1|30.00 S|0.00 E|3336|180", "|not in CTY.DAT|1||||"}));
  // The farthest, 10008 km, and a tenth more fit inside a rim of 12000 km
  // (radius 190 around 210, 230), with rings every 3000 km; on a square-root
  // scale QA lies 190 * sqrt(10007.5 / 12000) = 173.51 east of the centre and
  // QB 190 * sqrt(5003.8 / 12000) = 122.69 north; the unknown place is
  // nowhere, and no country is counted for it.
  EXPECT_NE(page.find("<circle cx=\"383.51\" cy=\"230.00\""), std::string::npos);
  EXPECT_NE(page.find("<circle cx=\"210.00\" cy=\"107.31\""), std::string::npos);
  // The ring of 3000 km at a quarter of the distance, half the radius.
  EXPECT_NE(page.find("r=\"95.00\" fill=\"none\""), std::string::npos);
  EXPECT_NE(page.find("and QSO's with 3 countries"), std::string::npos);
  EXPECT_NE(page.find("<title>QA Qa Land: 2 QSO's</title>"), std::string::npos);
  for (const char* ring : {">3000 km<", ">6000 km<", ">9000 km<", ">12000 km<"})
    EXPECT_NE(page.find(ring), std::string::npos) << ring;
  EXPECT_EQ(page.find("<title>????"), std::string::npos);
  // Without a place of its own, the map lies around the first country worked
  // that has one: QB.
  n.home = {};
  page = pageOf(n);
  EXPECT_NE(page.find("<circle cx=\"210.00\" cy=\"230.00\" r=\"7.66\""), std::string::npos)
      << page.substr(page.find("country-map"), 1200);
  EXPECT_EQ(tableRows(page, "countries")[2], "QB||1|45.00 N|0.00 E|0|0");
  // No place at all: no map.
  EXPECT_EQ(pageOf(night({qso("1702", 1)})).find("country-map"), std::string::npos);
}

TEST(Page, TextsEscaped) {
  EXPECT_EQ(pageText("A&B <C> \"D\" 'E'"), "A&amp;B &lt;C&gt; &quot;D&quot; &#39;E&#39;");
  EXPECT_EQ(pageText(std::string("a\tb\x01") + '\0' + "c"), "a b  c");
  // Valid UTF-8 stays; a byte that is no part of it becomes U+FFFD.
  EXPECT_EQ(pageText("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(pageText("a\xff"
                     "b\xc3"),
            "a\xef\xbf\xbd"
            "b\xef\xbf\xbd");
  EXPECT_EQ(pageText("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // a surrogate
  // The characters XML does not allow, U+FFFE and U+FFFF, become one U+FFFD
  // each; U+FFFD itself and the characters around them stay.
  EXPECT_EQ(pageText("a\xef\xbf\xbe"
                     "b\xef\xbf\xbf"
                     "c\xef\xbf\xbd\xef\xbf\xbc"),
            "a\xef\xbf\xbd"
            "b\xef\xbf\xbd"
            "c\xef\xbf\xbd\xef\xbf\xbc");
  HandQso slashed = qso("1702", 1, 12);
  slashed.callsign = "QX1AA/P";
  PageNight n = night({slashed});
  n.contest = "A&B <CUP> \"1\"";
  const std::string page = pageOf(n);
  EXPECT_NE(page.find("A&amp;B &lt;CUP&gt; &quot;1&quot;"), std::string::npos);
  EXPECT_EQ(page.find("<CUP>"), std::string::npos);
  EXPECT_NE(page.find("QX1AA/P"), std::string::npos);
  // The same night, the same bytes.
  EXPECT_EQ(pageOf(n), page);
}

// The page of a realistic night, as a file.
std::string realisticPage(const qvtest::TempDir& dir) {
  std::vector<HandQso> qsos;
  for (int i = 0; i < 300; ++i) {
    const int minute = (i * 7) % 360;
    char time[8];
    std::snprintf(time, sizeof time, "%02d%02d", 17 + minute / 60, minute % 60);
    // Countries near and far, most QSOs with the nearest.
    const struct {
      const char* prefix;
      CountryPlace place;
    } countries[] = {{"DL", {true, 51.0, 10.0}},   {"G", {true, 54.0, -2.0}},
                     {"UA", {true, 55.75, 37.62}}, {"K", {true, 37.53, -91.67}},
                     {"JA", {true, 36.4, 138.38}}, {"VK", {true, -23.7, 132.33}},
                     {"PY", {true, -10.0, -53.0}}, {"ZS", {true, -29.0, 24.0}},
                     {"OK", {true, 50.0, 15.0}},   {"????", {}}};
    const auto& c = countries[(i * i) % 37 % 10];
    qsos.push_back(in(qso(time, 1 + i % 3, i % 5 == 0 ? 12 : 2, i % 11 == 0 ? "<5MIN" : ""),
                      c.prefix, c.place));
  }
  PageNight n = night(qsos);
  n.contest = "160/80 & more";
  // Characters XML does not allow, from a setting and a log's category.
  n.category = "SINGLE-OP \xef\xbf\xbe\xef\xbf\xbf";
  n.home = {true, 50.0, 15.0};
  const std::string path = dir.file("QY2BB.html");
  qvtest::writeFile(path, pageOf(n));
  return path;
}

TEST(Page, WellFormedXmlWithoutAnyUrl) {
  qvtest::TempDir dir;
  const std::string path = realisticPage(dir);
  const std::string page = qvtest::readFile(path);
  // No URL but the namespace names.
  std::string rest = page;
  for (const char* name : {"http://www.w3.org/1999/xhtml", "http://www.w3.org/2000/svg"}) {
    for (std::size_t at; (at = rest.find(name)) != std::string::npos;)
      rest.erase(at, std::string(name).size());
  }
  EXPECT_EQ(rest.find("://"), std::string::npos);
  EXPECT_EQ(rest.find("<script"), std::string::npos);
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no xmllint (Debian package libxml2-utils)";
  EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0);
}

#ifndef _WIN32
// A probe the test puts into a copy of the page: for every chart, whether
// each of its texts lies inside the chart's box and whether two of them
// overlap; the browser writes its findings into the page it dumps.
const char* kProbe =
    "<script>window.addEventListener('load',function(){var bad=[];"
    "document.querySelectorAll('svg').forEach(function(svg){var b=svg.getBoundingClientRect();"
    "var t=[].slice.call(svg.querySelectorAll('text')).filter(function(e){return "
    "e.textContent.length>0}).map(function(e){return e.getBoundingClientRect()});"
    "t.forEach(function(r,i){if(r.left<b.left-0.5||r.right>b.right+0.5||r.top<b.top-0.5||"
    "r.bottom>b.bottom+0.5)bad.push('outside '+i);for(var j=0;j<i;j++){var s=t[j];"
    "if(r.left<s.right-0.5&&s.left<r.right-0.5&&r.top<s.bottom-0.5&&s.top<r.bottom-0.5)"
    "bad.push('overlap '+i+' '+j)}})});var p=document.createElement('pre');p.id='probe';"
    "p.textContent='probe: '+(bad.length?bad.join(','):'ok')+' charts '+"
    "document.querySelectorAll('svg').length;document.body.appendChild(p)});</script>";

std::string browser() {
  for (const char* name : {"chromium-headless-shell", "chromium"}) {
    if (std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0)
      return name;
  }
  return "";
}

TEST(Page, ARealBrowserLaysItOutCleanly) {
  const std::string program = browser();
  if (program.empty())
    GTEST_SKIP() << "no headless browser (Debian package chromium-headless-shell)";
  qvtest::TempDir dir;
  std::string page = qvtest::readFile(realisticPage(dir));
  page.insert(page.find("</body>"), kProbe);
  qvtest::writeFile(dir.file("probe.html"), page);
  const std::string flags =
      " --headless --disable-gpu --no-first-run --disable-background-networking "
      "--disable-component-update --disable-sync --user-data-dir=" +
      dir.file("profile") + (::geteuid() == 0 ? " --no-sandbox" : "");
  const std::string dump = dir.file("dom.txt");
  ASSERT_EQ(std::system((program + flags + " --window-size=1000,1400 --dump-dom file://" +
                         dir.file("probe.html") + " >" + dump + " 2>/dev/null")
                            .c_str()),
            0);
  EXPECT_NE(qvtest::readFile(dump).find("probe: ok charts 2"), std::string::npos)
      << qvtest::readFile(dump).substr(0, 400);
  // And a screenshot that is not blank.
  ASSERT_EQ(std::system((program + flags +
                         " --window-size=1000,1400 --screenshot=" + dir.file("shot.png") +
                         " file://" + dir.file("probe.html") + " >/dev/null 2>&1")
                            .c_str()),
            0);
  EXPECT_GT(qvtest::readFile(dir.file("shot.png")).size(), 20000u);
}

TEST(Page, ReadsOnAPhoneAndPrintsOnA4) {
  if (qvtest::headlessBrowser().empty())
    GTEST_SKIP() << "no headless browser (Debian package chromium-headless-shell)";
  qvtest::TempDir dir;
  const std::string problems = qvtest::phoneAndPrintProblems(realisticPage(dir));
  if (problems.starts_with("skip: ")) GTEST_SKIP() << problems;
  EXPECT_EQ(problems, "");
}
#else
QV_SKIPPED_TEST(Page, ARealBrowserLaysItOutCleanly, "the browser test runs on Linux")
QV_SKIPPED_TEST(Page, ReadsOnAPhoneAndPrintsOnA4, "the browser test runs on Linux")
#endif  // _WIN32

}  // namespace
}  // namespace qv
