/*
 * Arranges the members that may pair and finds the nearest partner still open. addGroup needs
 * members already sorted and cuts them into the groups and one-minute buckets that partnerBucket
 * searches, once `right` and `left` are set to point each bucket at itself. partnerBucket moves
 * `next` past taken QSOs, and nextOf reads that mark, so it must run second.
 */
#include "check/pair_taking.h"

namespace qv::pairs {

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
  // No bucket lies before the group's first other-side one, and `at - 1` would reach into the
  // first side's.
  const std::uint32_t before = at == g.otherBuckets ? kNone : p.openLeft(at - 1, g.otherBuckets);
  std::uint32_t best = kNone;
  if (after != g.end) {
    best = after;
    apart = p.minuteOf(after) - minute;
  }
  if (before != kNone) {
    // With this QSO at minute 100 and open ones at 97 and 103, both are 3 apart and the lower
    // number wins.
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
    // Dropping the low 30 bits leaves side and minute, so a bucket's members differ only in
    // number, lowest first.
    std::uint32_t j = i;
    // The same group, side and minute.
    while (j < p.members.size() && p.members[j].group == group &&
           p.members[j].place >> 30 == first.place >> 30)
      ++j;
    p.buckets.push_back({i, j, i});
    i = j;
  }
  // With no other side its range is empty, so partnerBucket finds nothing.
  if (!otherSide) g.otherBuckets = static_cast<std::uint32_t>(p.buckets.size());
  g.end = static_cast<std::uint32_t>(p.buckets.size());
  p.groups.push_back(g);
  return i;
}

std::vector<std::uint32_t> runsByFirstStation(std::vector<Member>& members,
                                              std::uint32_t stations) {
  // Counts sit one place up, so the sums give each run's start: first stations 1, 0, 1 give 0, 1,
  // 3.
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
        // Each swap puts one member into its final run; order within a run is not kept, so the
        // caller sorts it.
        std::swap(members[next[s]], members[next[to]++]);
      }
    }
  }
  return begin;
}

}  // namespace qv::pairs
