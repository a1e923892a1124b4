// The page of a followed night: where the rules stand after its latest QSO,
// so that the operator sees what they do with the next one.
#include <algorithm>
#include <string>
#include <vector>

#include "contest/calendar.h"
#include "reports/page_parts.h"

namespace qv {

namespace {

// "hh:mm" of absolute UTC minutes.
std::string clockOfMinute(std::int64_t minute) {
  return clockOfStamp(static_cast<std::int32_t>(minute - floorDiv(minute, 1440) * 1440));
}

// The last minute of the hours of a period, and the mode that counts in it.
struct PeriodEnd {
  char period;
  const char* mode;
  const char* lastMinute;
};
constexpr PeriodEnd kPeriodEnds[] = {
    {'1', "PH", "18:59"}, {'2', "other modes", "20:59"}, {'3', "CW", "22:59"}};

// A counted QSO of the night with a real day and time.
bool countedAt(const PageNight& n, const PageQso& q) {
  return q.hasHour && counted(n, q) && q.band != 0;
}

}  // namespace

std::string clockOfStamp(std::int32_t stamp) {
  const std::int32_t ofDay = (stamp % 1440 + 1440) % 1440;
  std::string text(5, ':');
  text[0] = static_cast<char>('0' + ofDay / 600);
  text[1] = static_cast<char>('0' + ofDay / 60 % 10);
  text[3] = static_cast<char>('0' + ofDay % 60 / 10);
  text[4] = static_cast<char>('0' + ofDay % 10);
  return text;
}

void liveSection(Html& h, const PageNight& n) {
  h.raw("<table id=\"live\">\n");
  const LiveMark& m = n.mark;
  if (!m.any) {
    h.raw("</table>\n");
    return;
  }
  const RunTotals& t = n.totals;
  const PageQso& last = n.qsos[static_cast<std::size_t>(m.qso)];
  row(h, {"Live at", std::string(pageTextOf(n, last, kPageDate)) + " " + clockOfStamp(m.stamp)}, 1);
  row(h, {"Claimed score", number(t.score)}, 1);
  row(h, {"Counted QSO's", number(sumOfSix(t.qsosPerBand)) + " of " + number(t.rowsDone)}, 1);
  // The counted QSOs of the minutes up to the mark's, its own included.
  std::int64_t inTen = 0, inSixty = 0;
  struct Again {
    std::int64_t minute;
    std::size_t qso;
  };
  std::vector<Again> again;
  for (std::size_t i = 0; i < n.qsos.size(); ++i) {
    const PageQso& q = n.qsos[i];
    if (!countedAt(n, q) || q.minute > m.minute) continue;
    const std::int64_t ago = m.minute - q.minute;
    inTen += ago < 10 ? 1 : 0;
    inSixty += ago < 60 ? 1 : 0;
    if (ago < 30 && q.band == m.currentBand) again.push_back({q.minute, i});
  }
  row(h, {"Counted in the last 10 minutes", number(inTen)}, 1);
  row(h, {"Counted in the last 60 minutes", number(inSixty)}, 1);
  row(h, {"Band", m.band != 0 ? std::string(bandNameOf(m.band)) + " m" : std::string("none")}, 1);
  row(h, {"Band changes this hour", number(m.bandChangesInHour) + " of 15"}, 1);
  row(h, {"Next band change free at", clockOfStamp(nextFreeChangeOf(m))}, 1);
  std::string period = "none";
  for (const PeriodEnd& p : kPeriodEnds) {
    if (p.period == m.period)
      period = std::string(1, p.period) + " (" + p.mode + ") until " + p.lastMinute;
  }
  row(h, {"Period", period}, 1);
  // The latest first, of one minute the one judged last first.
  std::stable_sort(again.begin(), again.end(), [](const Again& a, const Again& b) {
    return a.minute != b.minute ? a.minute > b.minute : a.qso > b.qso;
  });
  if (again.size() > 20) again.resize(20);
  for (const Again& a : again) {
    const PageQso& q = n.qsos[a.qso];
    h.raw("<tr class=\"again\"><th>").text(pageTextOf(n, q, kPageCallsign)).raw("</th><td>");
    h.text(pageTextOf(n, q, kPageMode)).raw(" counts again from ");
    h.text(clockOfMinute(a.minute + 30)).raw("</td></tr>\n");
  }
  h.raw("</table>\n");
}

}  // namespace qv
