#include "check/cross_check.h"

#include <algorithm>
#include <cstring>
#include <queue>

#include "base/interrupt.h"
#include "base/short_text.h"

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
    const auto it = c.stationNumbers.find(log.text(q.worked));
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

// ---------------------------------------------------------------------------
// Taking pairs in order.
//
// A pair is taken in the order of the minutes apart, then of the first
// station, its QSO's number, the other station and its QSO's number, when
// neither of its QSOs is taken yet. The QSOs that may pair stand in groups
// (a band, a mode, a first and another station), each with the first
// station's QSOs on one side and the other's on the other, both by minute: a
// QSO pairs only within its group, so that every pair is found from a
// minute of the first side and the nearest minutes of the other that still
// hold a QSO not taken, and no list of the pairs that might be is made.

// A QSO of a group's side, in the order the group's members are kept.
// Its place packed in two words: the group (band, mode, first station,
// other station), then its side (0: the first station's, 1: the other's),
// its minute from the contest's first and its QSO's number in its log.
struct Member {
  std::uint64_t group, place;
  QsoRef ref;
  Member(std::uint64_t g, std::int64_t minute, std::uint32_t number, int side, QsoRef r)
      : group(g),
        place(static_cast<std::uint64_t>(side) << 63 | static_cast<std::uint64_t>(minute) << 30 |
              number),
        ref(r) {}
  std::int64_t minute() const { return static_cast<std::int64_t>(place >> 30 & kMinutes); }
  std::uint32_t number() const { return static_cast<std::uint32_t>(place & kNumbers); }
  int side() const { return static_cast<int>(place >> 63); }
  bool operator<(const Member& o) const {
    return group != o.group ? group < o.group : place < o.place;
  }
  // A QSO's minute from the contest's first (below 2^33: more than 16,000
  // years) and its number in its log (below 2^30, more QSOs than a log of
  // memory holds).
  static constexpr std::uint64_t kMinutes = (std::uint64_t{1} << 33) - 1;
  static constexpr std::uint64_t kNumbers = (std::uint64_t{1} << 30) - 1;
};

std::uint64_t groupKey(int band, int mode, std::uint32_t first, std::uint32_t other) {
  return static_cast<std::uint64_t>(band) << 56 | static_cast<std::uint64_t>(mode) << 48 |
         static_cast<std::uint64_t>(first) << 24 | other;
}

// The QSOs of one minute of a side: members [from, to), the first one not
// taken at `next`.
struct Bucket {
  std::uint32_t from, to, next;
};

// A group: its buckets of the first side, then of the other side.
struct Group {
  std::uint32_t firstBuckets, otherBuckets, end;  // indexes into the buckets
};

// The next pair a bucket of a first side may make, in the order pairs are taken.
struct Next {
  std::int64_t apart;
  std::uint32_t firstStation, firstNumber, otherStation;
  std::uint32_t bucket, group;
  bool operator>(const Next& o) const {
    if (apart != o.apart) return apart > o.apart;
    if (firstStation != o.firstStation) return firstStation > o.firstStation;
    if (firstNumber != o.firstNumber) return firstNumber > o.firstNumber;
    return otherStation > o.otherStation;
  }
};

// The members of a taking of pairs in their groups and buckets.
struct Pairing {
  Contest& c;
  std::vector<Member> members;
  std::vector<Bucket> buckets;
  std::vector<Group> groups;
  // Among the other side's buckets of a group, the nearest one at or after
  // (or at or before) a bucket that still holds a QSO not taken; found with
  // the paths halved as buckets empty.
  std::vector<std::uint32_t> right, left;

  CheckQso& qso(std::uint32_t member) { return c.at(members[member].ref); }
  std::int64_t minuteOf(std::uint32_t bucket) const {
    return members[buckets[bucket].from].minute();
  }
  // The first member of bucket `b` not taken, or false.
  bool firstOpen(std::uint32_t b) {
    Bucket& k = buckets[b];
    while (k.next < k.to && qso(k.next).taken)
      ++k.next;
    return k.next < k.to;
  }
  // The nearest open bucket from `b` on before `end`, or `end`.
  std::uint32_t openRight(std::uint32_t b, std::uint32_t end) {
    std::uint32_t x = b;
    while (x < end && (right[x] != x || !firstOpen(x)))
      x = right[x] != x ? right[x] : (right[x] = x + 1);
    for (std::uint32_t y = b; y < end && y != x;) {
      const std::uint32_t n = right[y];
      right[y] = x;
      y = n;
    }
    return x;
  }
  // The nearest open bucket from `b` back to `begin`, or kNone.
  std::uint32_t openLeft(std::uint32_t b, std::uint32_t begin) {
    const auto inside = [&](std::uint32_t x) { return x != kNone && x >= begin; };
    std::uint32_t x = b;
    while (inside(x) && (left[x] != x || !firstOpen(x)))
      x = left[x] != x ? left[x] : (left[x] = x == begin ? kNone : x - 1);
    for (std::uint32_t y = b; inside(y) && y != x;) {
      const std::uint32_t n = left[y];
      left[y] = x;
      y = n;
    }
    return inside(x) ? x : kNone;
  }
};

// The pair that the first-side bucket `b` makes next within `window`: its
// partner's bucket, or kNone.
std::uint32_t partnerBucket(Pairing& p, std::uint32_t group, std::uint32_t b, int window,
                            std::int64_t& apart) {
  if (!p.firstOpen(b)) return kNone;
  const Group& g = p.groups[group];
  const std::int64_t minute = p.minuteOf(b);
  // The other side's first bucket at or after this minute.
  const Bucket* const begin = p.buckets.data() + g.otherBuckets;
  const Bucket* const end = p.buckets.data() + g.end;
  const auto at =
      static_cast<std::uint32_t>(std::lower_bound(begin, end, minute,
                                                  [&](const Bucket& k, std::int64_t m) {
                                                    return p.members[k.from].minute() < m;
                                                  }) -
                                 p.buckets.data());
  const std::uint32_t after = p.openRight(at, g.end);
  const std::uint32_t before = at == g.otherBuckets ? kNone : p.openLeft(at - 1, g.otherBuckets);
  std::uint32_t best = kNone;
  if (after != g.end) {
    best = after;
    apart = p.minuteOf(after) - minute;
  }
  if (before != kNone) {
    const std::int64_t d = minute - p.minuteOf(before);
    // Equally far on both sides: the lower QSO number.
    if (best == kNone || d < apart ||
        (d == apart &&
         p.members[p.buckets[before].next].number() < p.members[p.buckets[best].next].number())) {
      best = before;
      apart = d;
    }
  }
  return best != kNone && apart <= window ? best : kNone;
}

Next nextOf(const Pairing& p, std::uint32_t group, std::uint32_t b, std::int64_t apart) {
  const Member& m = p.members[p.buckets[b].next];
  return Next{apart,      static_cast<std::uint32_t>(m.group >> 24 & 0xFFFFFF),
              m.number(), static_cast<std::uint32_t>(m.group & 0xFFFFFF),
              b,          group};
}

// Takes the pairs that the buckets in `order` make, in their order.
template <typename OnPair>
void takeInOrder(Pairing& p,
                 std::priority_queue<Next, std::vector<Next>, std::greater<Next>>& order,
                 int window, OnPair& onPair) {
  for (std::uint32_t steps = 0; !order.empty(); ++steps) {
    if (steps % 4096 == 0) actOnInterrupt();
    const Next n = order.top();
    order.pop();
    std::int64_t apart = 0;
    const std::uint32_t other = partnerBucket(p, n.group, n.bucket, window, apart);
    if (other == kNone) continue;
    const Next now = nextOf(p, n.group, n.bucket, apart);
    // What changed since it was put in order only ever puts it later.
    if (now > n) {
      order.push(now);
      continue;
    }
    const Member& a = p.members[p.buckets[n.bucket].next];
    const Member& b = p.members[p.buckets[other].next];
    CheckQso& qa = p.c.at(a.ref);
    CheckQso& qb = p.c.at(b.ref);
    qa.taken = qb.taken = true;
    qa.partnerLog = b.ref.log;
    qa.partnerQso = b.ref.qso;
    qb.partnerLog = a.ref.log;
    qb.partnerQso = a.ref.qso;
    onPair(qa, qb);
    if (partnerBucket(p, n.group, n.bucket, window, apart) != kNone)
      order.push(nextOf(p, n.group, n.bucket, apart));
  }
}

// Takes the pairs of `members` in their order, each given to `onPair(first,
// other)` as it is taken; `apartGroups` when no QSO is a member of two groups.
template <typename OnPair>
void takePairs(Contest& c, std::vector<Member> members, int window, bool apartGroups,
               OnPair&& onPair) {
  Pairing p{c, std::move(members), {}, {}, {}, {}};
  std::sort(p.members.begin(), p.members.end());
  for (std::uint32_t i = 0; i < p.members.size();) {
    const Member& m = p.members[i];
    Group g{static_cast<std::uint32_t>(p.buckets.size()), 0, 0};
    bool otherSide = false;
    while (i < p.members.size() && p.members[i].group == m.group) {
      const Member& first = p.members[i];
      if (first.side() == 1 && !otherSide) {
        otherSide = true;
        g.otherBuckets = static_cast<std::uint32_t>(p.buckets.size());
      }
      std::uint32_t j = i;
      // The same group, side and minute.
      while (j < p.members.size() && p.members[j].group == first.group &&
             p.members[j].place >> 30 == first.place >> 30)
        ++j;
      p.buckets.push_back({i, j, i});
      i = j;
    }
    if (!otherSide) g.otherBuckets = static_cast<std::uint32_t>(p.buckets.size());
    g.end = static_cast<std::uint32_t>(p.buckets.size());
    p.groups.push_back(g);
  }
  p.right.resize(p.buckets.size());
  p.left.resize(p.buckets.size());
  for (std::uint32_t b = 0; b < p.buckets.size(); ++b)
    p.right[b] = p.left[b] = b;
  std::priority_queue<Next, std::vector<Next>, std::greater<Next>> order;
  // Groups that share no QSO are taken one after another, each from the
  // few lines of memory it lies on; otherwise all at once.
  const std::size_t atOnce = apartGroups ? 1 : p.groups.size();
  for (std::size_t from = 0; from < p.groups.size(); from += atOnce) {
    for (std::size_t k = from; k < std::min(from + atOnce, p.groups.size()); ++k) {
      const Group& g = p.groups[k];
      const auto group = static_cast<std::uint32_t>(k);
      for (std::uint32_t b = g.firstBuckets; b < g.otherBuckets; ++b) {
        std::int64_t apart = 0;
        if (partnerBucket(p, group, b, window, apart) != kNone)
          order.push(nextOf(p, group, b, apart));
      }
    }
    takeInOrder(p, order, window, onPair);
  }
}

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

std::vector<std::uint32_t> stationOfLogs(const Contest& c) {
  std::vector<std::uint32_t> stationOfLog(c.logs.size(), kNone);
  for (std::uint32_t s = 0; s < c.stations.size(); ++s)
    stationOfLog[c.stations[s]] = s;
  return stationOfLog;
}

// Calls `each(q, station, ref)` for each QSO of a station, acting on a stop
// signal between the logs.
template <typename Each>
void forEachQso(const Contest& c, const std::vector<std::uint32_t>& stationOfLog, Each&& each) {
  for (const std::uint32_t l : c.stations) {
    actOnInterrupt();
    const CheckLog& log = c.logs[l];
    for (std::uint32_t i = 0; i < log.qsos.size(); ++i)
      each(log.qsos[i], stationOfLog[l], QsoRef{l, i});
  }
}

// a. Exact pairs: the QSOs of two stations with each other, grouped by band,
// mode and the two stations (the one that sorts first, then the other).
std::vector<Member> exactMembers(const Contest& c, const std::vector<std::uint32_t>& stationOfLog,
                                 std::int64_t first) {
  std::vector<Member> members;
  forEachQso(c, stationOfLog, [&](const CheckQso& q, std::uint32_t own, QsoRef ref) {
    if (!q.hasMinute || q.workedStation == kNone || q.workedStation == own) return;
    const std::uint32_t low = std::min(own, q.workedStation);
    const std::uint32_t high = std::max(own, q.workedStation);
    members.emplace_back(groupKey(q.band, q.mode, low, high), q.minute - first, q.number,
                         own == low ? 0 : 1, ref);
  });
  return members;
}

// b. Busted calls: a QSO of A not taken whose worked call is one edit from
// the station B, beside the QSOs of B not taken that worked A.
std::vector<Member> bustedMembers(const Contest& c, const std::vector<std::uint32_t>& stationOfLog,
                                  std::int64_t first) {
  const NearCalls near(c);
  std::vector<Member> members;
  forEachQso(c, stationOfLog, [&](const CheckQso& q, std::uint32_t own, QsoRef ref) {
    if (q.taken || !q.hasMinute) return;
    // As the other station of its worked station's group.
    if (q.workedStation != kNone && q.workedStation != own)
      members.emplace_back(groupKey(q.band, q.mode, q.workedStation, own), q.minute - first,
                           q.number, 1, ref);
    for (const std::uint32_t b : near.stationsOneEditFrom(c.logs[ref.log].text(q.worked))) {
      if (b != own)
        members.emplace_back(groupKey(q.band, q.mode, own, b), q.minute - first, q.number, 0, ref);
    }
  });
  return members;
}

// A pair's QSO whose received exchange is not what its partner sent.
void compareExchanges(Contest& c) {
  for (const std::uint32_t l : c.stations) {
    const CheckLog& own = c.logs[l];
    for (CheckQso& q : c.logs[l].qsos) {
      if (!q.taken) continue;
      const CheckLog& partner = c.logs[q.partnerLog];
      const CheckQso& r = partner.qsos[q.partnerQso];
      if (own.text(q.receivedNumber) != partner.text(r.sentNumber) ||
          own.text(q.receivedCode) != partner.text(r.sentCode))
        q.verdict = Verdict8::BustedExchange;
    }
  }
}

// c. Every other QSO: a station's that has no such QSO, one no other log
// worked, or one of a station without a log.
void unpaired(Contest& c, const std::vector<std::uint32_t>& stationOfLog) {
  std::unordered_map<std::string_view, std::pair<std::uint32_t, std::uint32_t>> logsOfCall;
  for (const std::uint32_t l : c.stations) {
    for (const CheckQso& q : c.logs[l].qsos) {
      auto& seen = logsOfCall[c.logs[l].text(q.worked)];
      if (seen.second == 0 || seen.first != l) {
        seen.first = l;
        ++seen.second;
      }
    }
  }
  for (const std::uint32_t l : c.stations) {
    CheckLog& log = c.logs[l];
    for (CheckQso& q : log.qsos) {
      if (q.taken) continue;
      const std::uint32_t b = q.workedStation;
      if (b != kNone) {
        q.verdict = Verdict8::Nil;
        c.logs[c.stations[b]].notConfirmed += b != stationOfLog[l] ? 1 : 0;
      } else {
        q.verdict = logsOfCall[log.text(q.worked)].second <= 1 ? Verdict8::Unique : Verdict8::NoLog;
      }
    }
  }
}

// A NIL's near miss: for a QSO q of A with the station B, B not A, that no
// pair took, the QSO of B's log with A, of the same band and mode, that no
// pair took either, however many minutes apart: the one of fewest minutes
// apart, then of the lowest number. It is kept as q's partner and changes
// no verdict; one QSO may be the near miss of several.
void nearMisses(Contest& c, const std::vector<std::uint32_t>& stationOfLog, std::int64_t first) {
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
  forEachQso(c, stationOfLog, [&](const CheckQso& q, std::uint32_t own, QsoRef ref) {
    if (q.taken || !q.hasMinute || q.workedStation == kNone || q.workedStation == own) return;
    open.push_back(
        {groupKey(q.band, q.mode, own, q.workedStation), q.minute - first, q.number, ref});
  });
  std::sort(open.begin(), open.end());
  const Open* const all = open.data();
  const Open* const allEnd = all + open.size();
  const auto groupLess = [](const Open& e, std::uint64_t g) { return e.group < g; };
  const auto minuteLess = [](const Open& e, std::int64_t m) { return e.minute < m; };
  for (const std::uint32_t l : c.stations) {
    actOnInterrupt();
    const std::uint32_t own = stationOfLog[l];
    for (CheckQso& q : c.logs[l].qsos) {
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
  }
}

}  // namespace

void crossCheck(Contest& c, int window) {
  const std::vector<std::uint32_t> stationOfLog = stationOfLogs(c);
  const std::int64_t first = firstMinute(c);
  // Each QSO of an exact pair is OK until its exchange is compared.
  takePairs(c, exactMembers(c, stationOfLog, first), window, true,
            [](CheckQso& a, CheckQso& b) { a.verdict = b.verdict = Verdict8::Ok; });
  compareExchanges(c);
  takePairs(c, bustedMembers(c, stationOfLog, first), window, false, [](CheckQso& q, CheckQso& r) {
    q.verdict = Verdict8::BustedCall;
    r.verdict = Verdict8::PartnerBusted;
  });
  unpaired(c, stationOfLog);
  nearMisses(c, stationOfLog, first);
}

}  // namespace qv
