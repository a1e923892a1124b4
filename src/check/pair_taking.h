// How the cross-check takes its pairs: in the order of the minutes apart,
// then of the first station, its QSO's number, the other station and its
// QSO's number, when neither of its QSOs is taken yet.
//
// The QSOs that may pair stand in groups (a band, a mode, a first and another
// station), each with the first station's QSOs on one side and the other's
// on the other, both by minute: a QSO pairs only within its group, so that
// every pair is found from a minute of the first side and the nearest
// minutes of the other that still hold a QSO not taken, and no list of the
// pairs that might be is made.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <queue>
#include <span>
#include <vector>

#include "base/interrupt.h"
#include "check/cross_check.h"

namespace qv::pairs {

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

inline std::uint64_t groupKey(int band, int mode, std::uint32_t first, std::uint32_t other) {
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
                            std::int64_t& apart);

// The next pair of bucket `b` of `group`, `apart` minutes apart, as it is
// put in order.
Next nextOf(const Pairing& p, std::uint32_t group, std::uint32_t b, std::int64_t apart);

// Puts the buckets of the group whose members begin at `i` after those
// there are, and the group after the groups; the member after it.
std::uint32_t addGroup(Pairing& p, std::uint32_t i);

// Puts `members` into the runs of their groups' first stations (`stations`
// of them), in place; the first member of each run, and their end last.
std::vector<std::uint32_t> runsByFirstStation(std::vector<Member>& members, std::uint32_t stations);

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
inline constexpr std::uint32_t kFewPairs = 64;

// Takes the pairs of the group of members [from, to), none of them taken, by
// sorting every pair it may make, when it may make at most kFewPairs; false
// when it may make more.
template <typename OnPair>
bool takeFewPairs(Pairing& p, std::uint32_t from, std::uint32_t to, int window, OnPair& onPair) {
  std::uint32_t split = from;
  while (split < to && p.members[split].side() == 0)
    ++split;
  if (std::uint64_t{split - from} * (to - split) > kFewPairs) return false;
  if (split == from || split == to) return true;  // one side only: no pair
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
  for (std::uint32_t a = from; a < split; ++a) {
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

}  // namespace qv::pairs
