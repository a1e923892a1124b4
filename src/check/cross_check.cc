#include "check/cross_check.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <span>
#include <utility>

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
  std::uint64_t group = 0, place = 0;
  QsoRef ref{};
  Member() = default;
  Member(std::uint64_t g, std::int64_t minute, std::uint32_t number, int side, QsoRef r)
      : group(g),
        place(static_cast<std::uint64_t>(side) << 63 | static_cast<std::uint64_t>(minute) << 30 |
              number),
        ref(r) {}
  std::int64_t minute() const { return static_cast<std::int64_t>(place >> 30 & kMinutes); }
  std::uint32_t number() const { return static_cast<std::uint32_t>(place & kNumbers); }
  int side() const { return static_cast<int>(place >> 63); }
  std::uint32_t firstStation() const { return static_cast<std::uint32_t>(group >> 24 & 0xFFFFFF); }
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

// The members of a taking of pairs, sorted, in their groups and buckets.
struct Pairing {
  Contest& c;
  std::span<const Member> members;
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

// Takes the pair of members `a` (first side) and `b` (other side).
template <typename OnPair>
void takePair(Pairing& p, std::uint32_t a, std::uint32_t b, OnPair& onPair) {
  const QsoRef ra = p.members[a].ref, rb = p.members[b].ref;
  CheckQso& qa = p.c.at(ra);
  CheckQso& qb = p.c.at(rb);
  qa.taken = qb.taken = true;
  qa.partnerLog = rb.log;
  qa.partnerQso = rb.qso;
  qb.partnerLog = ra.log;
  qb.partnerQso = ra.qso;
  onPair(qa, qb);
}

// Takes the pairs that the buckets in `order` make, in their order; gives
// way to a stop signal, leaving the rest.
template <typename OnPair>
void takeInOrder(Pairing& p,
                 std::priority_queue<Next, std::vector<Next>, std::greater<Next>>& order,
                 int window, OnPair& onPair) {
  for (std::uint32_t steps = 0; !order.empty(); ++steps) {
    if (steps % 4096 == 0 && interruptPending()) return;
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
    takePair(p, p.buckets[n.bucket].next, p.buckets[other].next, onPair);
    if (partnerBucket(p, n.group, n.bucket, window, apart) != kNone)
      order.push(nextOf(p, n.group, n.bucket, apart));
  }
}

// Puts the buckets of the group whose members begin at `i` after those
// there are, and the group after the groups; the member after it.
std::uint32_t addGroup(Pairing& p, std::uint32_t i) {
  const std::uint64_t group = p.members[i].group;
  Group g{static_cast<std::uint32_t>(p.buckets.size()), 0, 0};
  bool otherSide = false;
  while (i < p.members.size() && p.members[i].group == group) {
    const Member& first = p.members[i];
    if (first.side() == 1 && !otherSide) {
      otherSide = true;
      g.otherBuckets = static_cast<std::uint32_t>(p.buckets.size());
    }
    std::uint32_t j = i;
    // The same group, side and minute.
    while (j < p.members.size() && p.members[j].group == group &&
           p.members[j].place >> 30 == first.place >> 30)
      ++j;
    p.buckets.push_back({i, j, i});
    i = j;
  }
  if (!otherSide) g.otherBuckets = static_cast<std::uint32_t>(p.buckets.size());
  g.end = static_cast<std::uint32_t>(p.buckets.size());
  p.groups.push_back(g);
  return i;
}

// Takes the pairs of the groups added, from their buckets in order.
template <typename OnPair>
void takeGroups(Pairing& p, int window, OnPair& onPair) {
  p.right.resize(p.buckets.size());
  p.left.resize(p.buckets.size());
  for (std::uint32_t b = 0; b < p.buckets.size(); ++b)
    p.right[b] = p.left[b] = b;
  std::priority_queue<Next, std::vector<Next>, std::greater<Next>> order;
  for (std::uint32_t k = 0; k < p.groups.size(); ++k) {
    const Group& g = p.groups[k];
    for (std::uint32_t b = g.firstBuckets; b < g.otherBuckets; ++b) {
      std::int64_t apart = 0;
      if (partnerBucket(p, k, b, window, apart) != kNone) order.push(nextOf(p, k, b, apart));
    }
  }
  takeInOrder(p, order, window, onPair);
}

// The most pairs a group may make for it to be taken as every pair it may
// make, sorted: nearly every group of a contest, whose two stations worked
// each other once or twice on a band and mode.
constexpr std::uint32_t kFewPairs = 64;

// Takes the pairs of the group of members [from, to), none of them taken, by
// sorting every pair it may make, when it may make at most kFewPairs; false
// when it may make more.
template <typename OnPair>
bool takeFewPairs(Pairing& p, std::uint32_t from, std::uint32_t to, int window, OnPair& onPair) {
  std::uint32_t split = from;
  while (split < to && p.members[split].side() == 0)
    ++split;
  if (std::uint64_t{split - from} * (to - split) > kFewPairs) return false;
  struct Pair {
    std::int64_t apart;
    std::uint32_t firstNumber, otherNumber;
    std::uint8_t a, b;  // from `from` and from `split`
    bool operator<(const Pair& o) const {
      if (apart != o.apart) return apart < o.apart;
      return firstNumber != o.firstNumber ? firstNumber < o.firstNumber
                                          : otherNumber < o.otherNumber;
    }
  };
  Pair pairs[kFewPairs];
  std::uint32_t n = 0;
  for (std::uint32_t a = from; a < split && to > split; ++a) {
    const Member& ma = p.members[a];
    for (std::uint32_t b = split; b < to; ++b) {
      const Member& mb = p.members[b];
      const std::int64_t apart = std::abs(ma.minute() - mb.minute());
      if (apart <= window)
        pairs[n++] = {apart, ma.number(), mb.number(), static_cast<std::uint8_t>(a - from),
                      static_cast<std::uint8_t>(b - split)};
    }
  }
  std::sort(pairs, pairs + n);
  std::uint64_t takenFirst = 0, takenOther = 0;  // bits by place from `from`, `split`
  for (std::uint32_t k = 0; k < n; ++k) {
    const Pair& x = pairs[k];
    if ((takenFirst >> x.a & 1) != 0 || (takenOther >> x.b & 1) != 0) continue;
    takenFirst |= std::uint64_t{1} << x.a;
    takenOther |= std::uint64_t{1} << x.b;
    takePair(p, from + x.a, split + x.b, onPair);
  }
  return true;
}

// Puts `members` into the runs of their groups' first stations (`stations`
// of them), in place; the first member of each run, and their end last.
std::vector<std::uint32_t> runsByFirstStation(std::vector<Member>& members,
                                              std::uint32_t stations) {
  std::vector<std::uint32_t> next(stations + 1, 0);
  for (const Member& m : members)
    ++next[m.firstStation() + 1];
  for (std::uint32_t s = 0; s < stations; ++s)
    next[s + 1] += next[s];
  std::vector<std::uint32_t> begin(next);
  for (std::uint32_t s = 0; s < stations; ++s) {
    while (next[s] < begin[s + 1]) {
      const std::uint32_t to = members[next[s]].firstStation();
      if (to == s) {
        ++next[s];
      } else {
        std::swap(members[next[s]], members[next[to]++]);
      }
    }
  }
  return begin;
}

// Takes the pairs of `members`, none of which is a member of two groups, in
// their order, each given to `onPair(first, other)` as it is taken. The
// groups of one first station are sorted and taken apart from the others,
// in the few lines of memory they lie on, each station's on a thread of
// `shareOut`; nearly every group as every pair it may make, sorted.
template <typename OnPair>
void takeApartPairs(Contest& c, std::vector<Member> members, int window, const ShareOut& shareOut,
                    OnPair&& onPair) {
  const std::vector<std::uint32_t> runs =
      runsByFirstStation(members, static_cast<std::uint32_t>(c.stations.size()));
  shareOut(c.stations.size(), [&](std::size_t s) {
    const std::span<Member> run(members.data() + runs[s], runs[s + 1] - runs[s]);
    std::sort(run.begin(), run.end());
    Pairing p{c, run, {}, {}, {}, {}};
    const auto size = static_cast<std::uint32_t>(run.size());
    for (std::uint32_t i = 0; i < size && !interruptPending();) {
      std::uint32_t end = i + 1;
      while (end < size && run[end].group == run[i].group)
        ++end;
      if (!takeFewPairs(p, i, end, window, onPair)) {
        p.buckets.clear();
        p.groups.clear();
        addGroup(p, i);
        takeGroups(p, window, onPair);
      }
      i = end;
    }
  });
}

// Takes the pairs of `members`, which may be members of several groups, in
// their order, each given to `onPair(first, other)` as it is taken: all
// groups at once.
template <typename OnPair>
void takeSharedPairs(Contest& c, std::vector<Member> members, int window, OnPair&& onPair) {
  std::sort(members.begin(), members.end());
  Pairing p{c, members, {}, {}, {}, {}};
  const auto size = static_cast<std::uint32_t>(members.size());
  for (std::uint32_t i = 0; i < size;)
    i = addGroup(p, i);
  takeGroups(p, window, onPair);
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

// Calls `each(q, station, ref)` for each QSO of a station's log `l`.
template <typename Each>
void forEachQsoOf(const Contest& c, std::uint32_t l, std::uint32_t station, Each&& each) {
  const CheckLog& log = c.logs[l];
  for (std::uint32_t i = 0; i < log.qsos.size(); ++i)
    each(log.qsos[i], station, QsoRef{l, i});
}

// What a maker of members puts them into: first a count of them, then
// their places.
struct CountOfMembers {
  std::size_t n = 0;
  template <typename... Parts>
  void emplace_back(Parts&&...) {
    ++n;
  }
};
struct PlaceOfMembers {
  Member* at;
  template <typename... Parts>
  void emplace_back(Parts&&... parts) {
    *at++ = Member(std::forward<Parts>(parts)...);
  }
};

// The members that `add(q, own, ref, out)` makes of the QSOs of the
// stations, in the order of the stations: counted, then made, each
// station's on a thread of `shareOut`.
template <typename Add>
std::vector<Member> membersOf(const Contest& c, const ShareOut& shareOut, Add&& add) {
  std::vector<std::size_t> from(c.stations.size() + 1, 0);
  const auto each = [&](std::size_t s, auto& out) {
    forEachQsoOf(c, c.stations[s], static_cast<std::uint32_t>(s),
                 [&](const CheckQso& q, std::uint32_t own, QsoRef ref) { add(q, own, ref, out); });
  };
  shareOut(c.stations.size(), [&](std::size_t s) {
    CountOfMembers count;
    each(s, count);
    from[s + 1] = count.n;
  });
  for (std::size_t s = 0; s < c.stations.size(); ++s)
    from[s + 1] += from[s];
  std::vector<Member> members(from.back());
  shareOut(c.stations.size(), [&](std::size_t s) {
    PlaceOfMembers place{members.data() + from[s]};
    each(s, place);
  });
  return members;
}

// a. Exact pairs: the QSOs of two stations with each other, grouped by band,
// mode and the two stations (the one that sorts first, then the other).
std::vector<Member> exactMembers(const Contest& c, std::int64_t first, const ShareOut& shareOut) {
  return membersOf(c, shareOut, [&](const CheckQso& q, std::uint32_t own, QsoRef ref, auto& out) {
    if (!q.hasMinute || q.workedStation == kNone || q.workedStation == own) return;
    const std::uint32_t low = std::min(own, q.workedStation);
    const std::uint32_t high = std::max(own, q.workedStation);
    out.emplace_back(groupKey(q.band, q.mode, low, high), q.minute - first, q.number,
                     own == low ? 0 : 1, ref);
  });
}

// b. Busted calls: a QSO of A not taken whose worked call is one edit from
// the station B, beside the QSOs of B not taken that worked A.
std::vector<Member> bustedMembers(const Contest& c, std::int64_t first, const ShareOut& shareOut) {
  const NearCalls near(c);
  return membersOf(c, shareOut, [&](const CheckQso& q, std::uint32_t own, QsoRef ref, auto& out) {
    if (q.taken || !q.hasMinute) return;
    // As the other station of its worked station's group.
    if (q.workedStation != kNone && q.workedStation != own)
      out.emplace_back(groupKey(q.band, q.mode, q.workedStation, own), q.minute - first, q.number,
                       1, ref);
    for (const std::uint32_t b : near.stationsOneEditFrom(c.logs[ref.log].text(q.worked()))) {
      if (b != own)
        out.emplace_back(groupKey(q.band, q.mode, own, b), q.minute - first, q.number, 0, ref);
    }
  });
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
void unpaired(Contest& c, const std::vector<std::uint32_t>& stationOfLog,
              const ShareOut& shareOut) {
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
    const std::uint32_t l = c.stations[s];
    CheckLog& log = c.logs[l];
    for (CheckQso& q : log.qsos) {
      if (q.taken) continue;
      const std::uint32_t b = q.workedStation;
      if (b != kNone) {
        q.verdict = Verdict8::Nil;
        if (b != stationOfLog[l])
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
void nearMisses(Contest& c, const std::vector<std::uint32_t>& stationOfLog, std::int64_t first,
                const ShareOut& shareOut) {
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
    forEachQsoOf(c, c.stations[s], s, [&](const CheckQso& q, std::uint32_t own, QsoRef ref) {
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
    const std::uint32_t l = c.stations[s];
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
  });
}

}  // namespace

void oneAfterAnother(std::size_t count, const std::function<void(std::size_t)>& work) {
  for (std::size_t i = 0; i < count; ++i)
    work(i);
}

void crossCheck(Contest& c, int window, const ShareOut& shareOut) {
  const std::vector<std::uint32_t> stationOfLog = stationOfLogs(c);
  const std::int64_t first = firstMinute(c);
  // Each QSO of an exact pair is OK until its exchange is compared.
  takeApartPairs(c, exactMembers(c, first, shareOut), window, shareOut,
                 [](CheckQso& a, CheckQso& b) { a.verdict = b.verdict = Verdict8::Ok; });
  actOnInterrupt();
  compareExchanges(c, shareOut);
  actOnInterrupt();
  takeSharedPairs(c, bustedMembers(c, first, shareOut), window, [](CheckQso& q, CheckQso& r) {
    q.verdict = Verdict8::BustedCall;
    r.verdict = Verdict8::PartnerBusted;
  });
  actOnInterrupt();
  unpaired(c, stationOfLog, shareOut);
  actOnInterrupt();
  nearMisses(c, stationOfLog, first, shareOut);
  actOnInterrupt();
}

}  // namespace qv
