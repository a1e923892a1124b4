#include "check/cross_check.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/interrupt.h"
#include "base/short_text.h"
#include "check/pair_taking.h"

namespace qv {

void numberStations(Contest& c) {
  c.stations.clear();
  c.stationNumbers.clear();
  for (std::uint32_t i = 0; i < c.logs.size(); ++i) {
    if (c.logs[i].kind == LogKind::Station) c.stations.push_back(i);
  }
  std::sort(c.stations.begin(), c.stations.end(), [&](std::uint32_t a, std::uint32_t b) {
    return c.logs[a].station < c.logs[b].station;
  });
  for (std::uint32_t s = 0; s < c.stations.size(); ++s)
    c.stationNumbers.emplace(c.logs[c.stations[s]].station, s);
}

void linkWorkedStations(const Contest& c, CheckLog& log) {
  for (CheckQso& q : log.qsos) {
    const auto it = c.stationNumbers.find(log.text(q.worked()));
    q.workedStation = it == c.stationNumbers.end() ? kNone : it->second;
  }
}

bool oneEditApart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i])
    ++i;
  if (a.size() == b.size()) {
    if (i == a.size()) return false;                      // the same call
    if (a.substr(i + 1) == b.substr(i + 1)) return true;  // one replaced
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);  // neighbours swapped
  }
  return a.substr(i) == b.substr(i + 1);  // one added
}

namespace {

// `call` itself and each call one deletion makes of it.
template <typename Each>
void forEachNear(std::string_view call, Each&& each) {
  each(call);
  char room[kMaxText];
  if (call.size() > kMaxText) return;
  for (std::size_t i = 0; i < call.size(); ++i) {
    std::memcpy(room, call.data(), i);
    std::memcpy(room + i, call.data() + i + 1, call.size() - i - 1);
    each(std::string_view(room, call.size() - 1));
  }
}

}  // namespace

NearCalls::NearCalls(const Contest& c) : contest(c) {
  std::vector<std::pair<std::size_t, std::size_t>> places;  // in `texts`, by station
  std::vector<std::uint32_t> owners;
  for (std::uint32_t s = 0; s < c.stations.size(); ++s) {
    forEachNear(c.logs[c.stations[s]].station, [&](std::string_view near) {
      places.emplace_back(texts.size(), near.size());
      owners.push_back(s);
      texts.append(near);
    });
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    auto& list = stationsOf[std::string_view(texts).substr(places[i].first, places[i].second)];
    if (list.empty() || list.back() != owners[i]) list.push_back(owners[i]);
  }
}

std::vector<std::uint32_t> NearCalls::stationsOneEditFrom(std::string_view call) const {
  std::vector<std::uint32_t> found;
  forEachNear(call, [&](std::string_view near) {
    const auto it = stationsOf.find(near);
    if (it == stationsOf.end()) return;
    for (const std::uint32_t s : it->second) {
      if (std::find(found.begin(), found.end(), s) != found.end()) continue;
      if (oneEditApart(call, contest.logs[contest.stations[s]].station)) found.push_back(s);
    }
  });
  return found;
}

namespace {

using pairs::groupKey;
using pairs::Member;

// The earliest minute of a QSO of the contest.
std::int64_t firstMinute(const Contest& c) {
  std::int64_t first = 0;
  bool any = false;
  for (const std::uint32_t l : c.stations) {
    for (const CheckQso& q : c.logs[l].qsos) {
      if (!q.hasMinute || (any && q.minute >= first)) continue;
      first = q.minute;
      any = true;
    }
  }
  return first;
}

// Calls `each(q, ref)` for each QSO of the station `s`.
template <typename Each>
void forEachQsoOf(const Contest& c, std::size_t s, Each&& each) {
  const std::uint32_t l = c.stations[s];
  const CheckLog& log = c.logs[l];
  for (std::uint32_t i = 0; i < log.qsos.size(); ++i)
    each(log.qsos[i], QsoRef{l, i});
}

// a. Exact pairs: the QSOs of two stations with each other, grouped by band,
// mode and the two stations (the one that sorts first, then the other).
// Each station's counted, then put in place, on the threads of `shareOut`.
std::vector<Member> exactMembers(const Contest& c, std::int64_t first, const ShareOut& shareOut) {
  const auto exact = [](const CheckQso& q, std::uint32_t own) {
    return q.hasMinute && q.workedStation != kNone && q.workedStation != own;
  };
  std::vector<std::size_t> from(c.stations.size() + 1, 0);
  shareOut(c.stations.size(), [&](std::size_t s) {
    const auto own = static_cast<std::uint32_t>(s);
    forEachQsoOf(c, s, [&](const CheckQso& q, QsoRef) { from[s + 1] += exact(q, own) ? 1 : 0; });
  });
  for (std::size_t s = 0; s < c.stations.size(); ++s)
    from[s + 1] += from[s];
  std::vector<Member> members(from.back());
  shareOut(c.stations.size(), [&](std::size_t s) {
    const auto own = static_cast<std::uint32_t>(s);
    Member* at = members.data() + from[s];
    forEachQsoOf(c, s, [&](const CheckQso& q, QsoRef ref) {
      if (!exact(q, own)) return;
      const std::uint32_t low = std::min(own, q.workedStation);
      const std::uint32_t high = std::max(own, q.workedStation);
      *at++ = Member(groupKey(q.band, q.mode, low, high), q.minute - first, q.number,
                     own == low ? 0 : 1, ref);
    });
  });
  return members;
}

// b. Busted calls: a QSO of A not taken whose worked call is one edit from
// the station B, beside the QSOs of B not taken that worked A. A few in a
// hundred: each station's made on a thread of `shareOut`, then joined.
std::vector<Member> bustedMembers(const Contest& c, std::int64_t first, const ShareOut& shareOut) {
  const NearCalls near(c);
  std::vector<std::vector<Member>> parts(c.stations.size());
  shareOut(c.stations.size(), [&](std::size_t s) {
    const auto own = static_cast<std::uint32_t>(s);
    forEachQsoOf(c, s, [&](const CheckQso& q, QsoRef ref) {
      if (q.taken || !q.hasMinute) return;
      // As the other station of its worked station's group.
      if (q.workedStation != kNone && q.workedStation != own)
        parts[s].emplace_back(groupKey(q.band, q.mode, q.workedStation, own), q.minute - first,
                              q.number, 1, ref);
      for (const std::uint32_t b : near.stationsOneEditFrom(c.logs[ref.log].text(q.worked()))) {
        if (b != own)
          parts[s].emplace_back(groupKey(q.band, q.mode, own, b), q.minute - first, q.number, 0,
                                ref);
      }
    });
  });
  std::vector<Member> members;
  for (const std::vector<Member>& part : parts)
    members.insert(members.end(), part.begin(), part.end());
  return members;
}

// A pair's QSO whose received exchange is not what its partner sent.
void compareExchanges(Contest& c, const ShareOut& shareOut) {
  shareOut(c.stations.size(), [&](std::size_t s) {
    CheckLog& own = c.logs[c.stations[s]];
    for (CheckQso& q : own.qsos) {
      if (!q.taken) continue;
      const CheckLog& partner = c.logs[q.partnerLog];
      const CheckQso& r = partner.qsos[q.partnerQso];
      if (own.text(q.receivedNumber()) != partner.text(r.sentNumber()) ||
          own.text(q.receivedCode()) != partner.text(r.sentCode()))
        q.verdict = Verdict8::BustedExchange;
    }
  });
}

// c. Every other QSO: a station's that has no such QSO, one no other log
// worked, or one of a station without a log.
void unpaired(Contest& c, const ShareOut& shareOut) {
  // For each call that sent no log, the logs that worked it: the last of
  // them and how many.
  std::unordered_map<std::string_view, std::pair<std::uint32_t, std::uint32_t>> logsOfCall;
  for (const std::uint32_t l : c.stations) {
    for (const CheckQso& q : c.logs[l].qsos) {
      if (q.workedStation != kNone) continue;
      auto& seen = logsOfCall[c.logs[l].text(q.worked())];
      if (seen.second == 0 || seen.first != l) {
        seen.first = l;
        ++seen.second;
      }
    }
  }
  shareOut(c.stations.size(), [&](std::size_t s) {
    CheckLog& log = c.logs[c.stations[s]];
    for (CheckQso& q : log.qsos) {
      if (q.taken) continue;
      const std::uint32_t b = q.workedStation;
      if (b != kNone) {
        q.verdict = Verdict8::Nil;
        if (b != s)
          std::atomic_ref<std::uint32_t>(c.logs[c.stations[b]].notConfirmed)
              .fetch_add(1, std::memory_order_relaxed);
      } else {
        q.verdict = logsOfCall.find(log.text(q.worked()))->second.second <= 1 ? Verdict8::Unique
                                                                              : Verdict8::NoLog;
      }
    }
  });
}

// A NIL's near miss: for a QSO q of A with the station B, B not A, that no
// pair took, the QSO of B's log with A, of the same band and mode, that no
// pair took either, however many minutes apart: the one of fewest minutes
// apart, then of the lowest number. It is kept as q's partner and changes
// no verdict; one QSO may be the near miss of several.
void nearMisses(Contest& c, std::int64_t first, const ShareOut& shareOut) {
  struct Open {
    std::uint64_t group;
    std::int64_t minute;
    std::uint32_t number;
    QsoRef ref;
    bool operator<(const Open& o) const {
      if (group != o.group) return group < o.group;
      return minute != o.minute ? minute < o.minute : number < o.number;
    }
  };
  std::vector<Open> open;
  for (std::uint32_t s = 0; s < c.stations.size(); ++s) {
    const std::uint32_t own = s;
    forEachQsoOf(c, s, [&](const CheckQso& q, QsoRef ref) {
      if (q.taken || !q.hasMinute || q.workedStation == kNone || q.workedStation == own) return;
      open.push_back(
          {groupKey(q.band, q.mode, own, q.workedStation), q.minute - first, q.number, ref});
    });
  }
  std::sort(open.begin(), open.end());
  const Open* const all = open.data();
  const Open* const allEnd = all + open.size();
  const auto groupLess = [](const Open& e, std::uint64_t g) { return e.group < g; };
  const auto minuteLess = [](const Open& e, std::int64_t m) { return e.minute < m; };
  shareOut(c.stations.size(), [&](std::size_t s) {
    const auto own = static_cast<std::uint32_t>(s);
    for (CheckQso& q : c.logs[c.stations[s]].qsos) {
      if (q.verdict != Verdict8::Nil || !q.hasMinute || q.workedStation == own) continue;
      // B's QSOs with A.
      const std::uint64_t group = groupKey(q.band, q.mode, q.workedStation, own);
      const Open* const begin = std::lower_bound(all, allEnd, group, groupLess);
      const Open* const end = std::lower_bound(begin, allEnd, group + 1, groupLess);
      if (begin == end) continue;
      const std::int64_t minute = q.minute - first;
      // The first at or after its minute, and the first of the minute before.
      const Open* after = std::lower_bound(begin, end, minute, minuteLess);
      const Open* before = after == begin
                               ? nullptr
                               : std::lower_bound(begin, after, (after - 1)->minute, minuteLess);
      const Open* best = after != end ? after : nullptr;
      if (before != nullptr &&
          (best == nullptr || minute - before->minute < best->minute - minute ||
           (minute - before->minute == best->minute - minute && before->number < best->number)))
        best = before;
      q.partnerLog = best->ref.log;
      q.partnerQso = best->ref.qso;
    }
  });
}

}  // namespace

void oneAfterAnother(std::size_t count, const std::function<void(std::size_t)>& work) {
  for (std::size_t i = 0; i < count; ++i)
    work(i);
}

void crossCheck(Contest& c, int window, const ShareOut& shareOut) {
  const std::int64_t first = firstMinute(c);
  // Each QSO of an exact pair is OK until its exchange is compared.
  pairs::takeApartPairs(c, exactMembers(c, first, shareOut), window, shareOut,
                        [](CheckQso& a, CheckQso& b) { a.verdict = b.verdict = Verdict8::Ok; });
  actOnInterrupt();
  compareExchanges(c, shareOut);
  actOnInterrupt();
  pairs::takeSharedPairs(c, bustedMembers(c, first, shareOut), window,
                         [](CheckQso& q, CheckQso& r) {
                           q.verdict = Verdict8::BustedCall;
                           r.verdict = Verdict8::PartnerBusted;
                         });
  actOnInterrupt();
  unpaired(c, shareOut);
  actOnInterrupt();
  nearMisses(c, first, shareOut);
  actOnInterrupt();
}

}  // namespace qv
