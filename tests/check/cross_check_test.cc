// The cross-check as a function over logs made as values: calls one edit
// apart, the stations near a call, and the pairs taken in their order,
// checked against a plain reading of the rules that lists every pair that
// might be, sorts them and takes them one by one.
#include "check/cross_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "base/parallel.h"
#include "forms/qso_record.h"

namespace qvtest {
namespace {

using qv::CheckLog;
using qv::CheckQso;
using qv::Contest;
using qv::Verdict8;

struct QsoOf {
  std::string worked;
  std::int64_t minute;  // -1: none
  int band = 1;
  std::string mode = "CW";
  std::string sent = "1", received = "1";
};

CheckLog logOf(const std::string& station, const std::vector<QsoOf>& qsos) {
  CheckLog log;
  log.file = station + ".cbr";
  log.kind = qv::LogKind::Station;
  log.station = station;
  std::uint32_t number = 0;
  for (const QsoOf& q : qsos) {
    CheckQso c;
    c.number = ++number;
    c.band = static_cast<std::uint8_t>(q.band);
    c.mode = static_cast<std::uint8_t>(qv::forms::modeFamilyOf(q.mode));
    c.hasMinute = q.minute >= 0;
    c.minute = q.minute;
    log.keep(c, {q.worked, q.sent, "", q.received, "", "", ""});
    log.qsos.push_back(c);
  }
  return log;
}

Contest contestOf(std::vector<CheckLog> logs) {
  Contest c;
  c.logs = std::move(logs);
  qv::numberStations(c);
  for (CheckLog& log : c.logs)
    qv::linkWorkedStations(c, log);
  return c;
}

// The QSO of `log` (by station) and number whose partner `q` is, or "-".
std::string partnerOf(const Contest& c, const CheckQso& q) {
  if (q.partnerLog == qv::kNone) return "-";
  const CheckLog& p = c.logs[q.partnerLog];
  return p.station + "#" + std::to_string(p.qsos[q.partnerQso].number);
}

// The partners of QY1AA's QSOs `a`, cross-checked with QY2BB's `b` in a
// window of 5 minutes.
std::vector<std::string> partnersOfQy1aa(const std::vector<QsoOf>& a, const std::vector<QsoOf>& b) {
  Contest c = contestOf({logOf("QY1AA", a), logOf("QY2BB", b)});
  qv::crossCheck(c, 5);
  std::vector<std::string> partners;
  for (const CheckQso& q : c.logs[0].qsos)
    partners.push_back(partnerOf(c, q));
  return partners;
}

TEST(CrossCheck, OneEditApart) {
  const struct {
    const char *a, *b;
    bool apart;
  } cases[] = {
      {"QY2BB", "QY2BC", true},   // one replaced
      {"QY2BB", "QY2B", true},    // one removed
      {"QY2BB", "QY2BBA", true},  // one added
      {"QY2BB", "QY12BB", true},  // one added inside
      {"QY2BB", "Q2YBB", true},   // two neighbours swapped
      {"QY2BB", "QY2BB", false},  // the same call
      {"QY2BB", "QY3BC", false},  // two replaced
      {"QY2BB", "2QYBB", false},  // not neighbours
      {"QY2BB", "QY2", false},    // two removed
      {"QY2BB", "BYQ2B", false},  // a swap across three
      {"", "A", true},           {"", "", false},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(qv::oneEditApart(k.a, k.b), k.apart) << k.a << " " << k.b;
    EXPECT_EQ(qv::oneEditApart(k.b, k.a), k.apart) << k.b << " " << k.a;
  }
}

TEST(CrossCheck, StationsNearACall) {
  const Contest c = contestOf({logOf("QY2BB", {}), logOf("QY2BC", {}), logOf("QY2B", {}),
                               logOf("QY22BB", {}), logOf("OH1AA", {})});
  const qv::NearCalls near(c);
  const auto callsNear = [&](const std::string& call) {
    std::vector<std::string> calls;
    for (const std::uint32_t s : near.stationsOneEditFrom(call))
      calls.push_back(c.logs[c.stations[s]].station);
    std::sort(calls.begin(), calls.end());
    return calls;
  };
  EXPECT_EQ(callsNear("QY2BB"), (std::vector<std::string>{"QY22BB", "QY2B", "QY2BC"}));
  EXPECT_EQ(callsNear("QY2BD"), (std::vector<std::string>{"QY2B", "QY2BB", "QY2BC"}));
  EXPECT_EQ(callsNear("Q2YBB"), (std::vector<std::string>{"QY2BB"}));
  EXPECT_EQ(callsNear("OH1AA"), std::vector<std::string>{});
  EXPECT_EQ(callsNear("XX9XX"), std::vector<std::string>{});
}

TEST(CrossCheck, PairsTakenInTheirOrder) {
  // A's QSOs 1 and 2 both lie within the window of B's QSO 1; the nearer
  // takes it, and of two equally near QSOs the lower number does.
  struct Case {
    const char* what;
    std::vector<QsoOf> a, b;
    std::vector<std::string> partnersOfA;
  };
  const Case cases[] = {
      {"the nearer minute", {{"QY2BB", 103}, {"QY2BB", 101}}, {{"QY1AA", 100}}, {"-", "QY2BB#1"}},
      {"equally near: the lower number",
       {{"QY2BB", 102}, {"QY2BB", 98}},
       {{"QY1AA", 100}},
       {"QY2BB#1", "-"}},
      {"the other side's lower number first",
       {{"QY2BB", 100}},
       {{"QY1AA", 102}, {"QY1AA", 98}},
       {"QY2BB#1"}},
      // No pair: each is the other's near miss.
      {"outside the window", {{"QY2BB", 106}}, {{"QY1AA", 100}}, {"QY2BB#1"}},
      {"at the window's edge", {{"QY2BB", 105}}, {{"QY1AA", 100}}, {"QY2BB#1"}},
      {"another band", {{"QY2BB", 100, 2}}, {{"QY1AA", 100, 1}}, {"-"}},
      {"phone logged as SSB against PH",
       {{"QY2BB", 100, 1, "SSB"}},
       {{"QY1AA", 100, 1, "PH"}},
       {"QY2BB#1"}},
      {"CW against phone", {{"QY2BB", 100, 1, "CW"}}, {{"QY1AA", 100, 1, "PH"}}, {"-"}},
      {"no minute never pairs", {{"QY2BB", -1}}, {{"QY1AA", 100}}, {"-"}},
      {"each QSO once", {{"QY2BB", 100}, {"QY2BB", 100}}, {{"QY1AA", 100}}, {"QY2BB#1", "-"}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(partnersOfQy1aa(k.a, k.b), k.partnersOfA) << k.what;
  }
}

TEST(CrossCheck, VerdictsOfEachKind) {
  Contest c = contestOf({
      logOf("QY1AA", {{"QY2BB", 100, 1, "CW", "1", "1"},  // OK
                      {"QY2BB", 110, 1, "CW", "2", "9"},  // the partner sent 2
                      {"QY2BC", 120},                     // one off QY2BB: busted
                      {"QY3CC", 130},                     // QY3CC did not log it
                      {"QY1AA", 140},                     // its own call
                      {"XX9XX", 150},                     // a call no other log holds
                      {"ZZ9ZZ", 160}}),                   // a call without a log, in two logs
      logOf("QY2BB",
            {{"QY1AA", 101, 1, "CW", "1", "1"}, {"QY1AA", 111, 1, "CW", "2", "2"}, {"QY1AA", 121}}),
      logOf("QY3CC", {{"ZZ9ZZ", 200}}),
  });
  qv::crossCheck(c, 5);
  const std::vector<Verdict8> a = [&] {
    std::vector<Verdict8> v;
    for (const CheckQso& q : c.logs[0].qsos)
      v.push_back(q.verdict);
    return v;
  }();
  EXPECT_EQ(
      a, (std::vector<Verdict8>{Verdict8::Ok, Verdict8::BustedExchange, Verdict8::BustedCall,
                                Verdict8::Nil, Verdict8::Nil, Verdict8::Unique, Verdict8::NoLog}));
  EXPECT_EQ(c.logs[1].qsos[2].verdict, Verdict8::PartnerBusted);
  EXPECT_EQ(c.logs[1].qsos[1].verdict, Verdict8::Ok);
  // A NIL against QY3CC, none against QY1AA for its own call.
  EXPECT_EQ(c.logs[2].notConfirmed, 1u);
  EXPECT_EQ(c.logs[0].notConfirmed, 0u);
}

TEST(CrossCheck, NearMisses) {
  struct Case {
    const char* what;
    std::vector<QsoOf> a, b;
    std::vector<std::string> partnersOfA;
  };
  const Case cases[] = {
      // No pair within the window: each is the other's near miss.
      {"7 minutes apart", {{"QY2BB", 107}}, {{"QY1AA", 100}}, {"QY2BB#1"}},
      // The nearer of two, however far.
      {"the nearer of two", {{"QY2BB", 300}}, {{"QY1AA", 100}, {"QY1AA", 292}}, {"QY2BB#2"}},
      // Equally far: the lower QSO number of the other log.
      {"equally far: the lower number",
       {{"QY2BB", 100}},
       {{"QY1AA", 110}, {"QY1AA", 90}},
       {"QY2BB#1"}},
      // The other log's QSO that a pair took is none.
      {"one a pair took", {{"QY2BB", 100}, {"QY2BB", 140}}, {{"QY1AA", 100}}, {"QY2BB#1", "-"}},
      {"another band is none", {{"QY2BB", 100, 2}}, {{"QY1AA", 200, 1}}, {"-"}},
      {"a QSO without a minute has none", {{"QY2BB", -1}}, {{"QY1AA", 100}}, {"-"}},
      // One QSO may be the near miss of several.
      {"one for two", {{"QY2BB", 110}, {"QY2BB", 112}}, {{"QY1AA", 100}}, {"QY2BB#1", "QY2BB#1"}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(partnersOfQy1aa(k.a, k.b), k.partnersOfA) << k.what;
  }
  // A NIL of the log's own call has none.
  Contest own = contestOf({logOf("QY1AA", {{"QY1AA", 100}, {"QY1AA", 102}})});
  qv::crossCheck(own, 5);
  EXPECT_EQ(own.logs[0].qsos[0].verdict, Verdict8::Nil);
  EXPECT_EQ(partnerOf(own, own.logs[0].qsos[0]), "-");
}

// The rules' plain reading: every pair that might be, sorted, then taken.
struct Plain {
  std::int64_t apart;
  std::uint32_t first, firstNumber, other, otherNumber;
  qv::QsoRef a, b;
  bool operator<(const Plain& o) const {
    return std::tie(apart, first, firstNumber, other, otherNumber) <
           std::tie(o.apart, o.first, o.firstNumber, o.other, o.otherNumber);
  }
};

void takePlain(Contest& c, std::vector<Plain> pairs, Verdict8 va, Verdict8 vb) {
  std::sort(pairs.begin(), pairs.end());
  for (const Plain& p : pairs) {
    CheckQso& a = c.at(p.a);
    CheckQso& b = c.at(p.b);
    if (a.taken || b.taken) continue;
    a.taken = b.taken = true;
    a.partnerLog = p.b.log;
    a.partnerQso = p.b.qso;
    b.partnerLog = p.a.log;
    b.partnerQso = p.a.qso;
    a.verdict = va;
    b.verdict = vb;
  }
}

void plainPairs(Contest& c, int window) {
  const auto station = [&](std::uint32_t log) {
    return static_cast<std::uint32_t>(std::find(c.stations.begin(), c.stations.end(), log) -
                                      c.stations.begin());
  };
  const auto each = [&](auto&& f) {
    // (the QSOs of `c`, each with its place)
    for (std::uint32_t l = 0; l < c.logs.size(); ++l)
      for (std::uint32_t i = 0; i < c.logs[l].qsos.size(); ++i)
        f(qv::QsoRef{l, i}, c.at({l, i}));
  };
  std::vector<Plain> exact;
  each([&](qv::QsoRef ra, const CheckQso& a) {
    each([&](qv::QsoRef rb, const CheckQso& b) {
      const std::uint32_t sa = station(ra.log), sb = station(rb.log);
      if (sa >= sb || a.workedStation != sb || b.workedStation != sa) return;
      if (a.band != b.band || a.mode != b.mode || !a.hasMinute || !b.hasMinute) return;
      const std::int64_t apart = std::llabs(a.minute - b.minute);
      if (apart <= window) exact.push_back({apart, sa, a.number, sb, b.number, ra, rb});
    });
  });
  takePlain(c, exact, Verdict8::Ok, Verdict8::Ok);
  std::vector<Plain> busted;
  each([&](qv::QsoRef rq, const CheckQso& q) {
    each([&](qv::QsoRef rr, const CheckQso& r) {
      const std::uint32_t sa = station(rq.log), sb = station(rr.log);
      if (sa == sb || q.taken || r.taken || !q.hasMinute || !r.hasMinute) return;
      if (!qv::oneEditApart(c.logs[rq.log].text(q.worked()), c.logs[rr.log].station)) return;
      if (r.workedStation != sa || q.band != r.band || q.mode != r.mode) return;
      const std::int64_t apart = std::llabs(q.minute - r.minute);
      if (apart <= window) busted.push_back({apart, sa, q.number, sb, r.number, rq, rr});
    });
  });
  takePlain(c, busted, Verdict8::BustedCall, Verdict8::PartnerBusted);
  // Near misses: of each QSO not taken with a station of a log other than its
  // own, the QSO not taken of that station with it, of the same band and
  // mode, fewest minutes apart, then lowest number.
  each([&](qv::QsoRef rq, CheckQso& q) {
    const std::uint32_t sa = station(rq.log);
    if (q.taken || !q.hasMinute || q.workedStation == qv::kNone || q.workedStation == sa) return;
    const CheckQso* best = nullptr;
    qv::QsoRef bestRef{};
    each([&](qv::QsoRef rr, const CheckQso& r) {
      if (r.taken || !r.hasMinute || station(rr.log) != q.workedStation || r.workedStation != sa)
        return;
      if (r.band != q.band || r.mode != q.mode) return;
      const std::int64_t d = std::llabs(r.minute - q.minute);
      if (best == nullptr || d < std::llabs(best->minute - q.minute) ||
          (d == std::llabs(best->minute - q.minute) && r.number < best->number)) {
        best = &r;
        bestRef = rr;
      }
    });
    if (best == nullptr) return;
    q.partnerLog = bestRef.log;
    q.partnerQso = bestRef.qso;
  });
}

// Runs the items of a share-out last to first.
void backwards(std::size_t count, const std::function<void(std::size_t)>& work) {
  for (std::size_t i = count; i-- > 0;)
    work(i);
}

// Runs them on four threads.
void onFourThreads(std::size_t count, const std::function<void(std::size_t)>& work) {
  qv::inParallel(count, 4, work);
}

TEST(CrossCheck, TheSamePairsAsEveryPairSortedAndTaken) {
  // Contests of many stations with a few QSOs each, whose groups are taken
  // as every pair they may make, and of a few stations with many QSOs with
  // each other, whose groups make too many pairs for that; the stations'
  // work done in order, backwards and on threads.
  const struct {
    std::vector<std::string> calls;
    int mostQsos, minutes;
    qv::ShareOut shareOut;
    const char* what;
  } shapes[] = {
      {{"QY1AA", "QY1AB", "QY1BA", "QY2AA", "QY1A"}, 12, 8, qv::oneAfterAnother, "few"},
      {{"QY1AA", "QY1AB", "QY1BA", "QY2AA", "QY1A"}, 12, 8, backwards, "few, backwards"},
      {{"QY1AA", "QY1AB", "QY2AA"}, 200, 30, qv::oneAfterAnother, "many"},
      {{"QY1AA", "QY1AB", "QY2AA"}, 200, 30, onFourThreads, "many, on threads"},
  };
  for (const auto& shape : shapes) {
    const std::vector<std::string>& calls = shape.calls;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
      std::mt19937 random(seed);
      const int window = static_cast<int>(random() % 4);
      std::vector<CheckLog> logs;
      for (const std::string& call : calls) {
        std::vector<QsoOf> qsos;
        const int n = static_cast<int>(random() % shape.mostQsos);
        for (int i = 0; i < n; ++i) {
          QsoOf q;
          q.worked = calls[random() % calls.size()];
          if (random() % 5 == 0) q.worked += "X";
          q.minute = random() % 9 == 0 ? -1 : static_cast<std::int64_t>(random() % shape.minutes);
          q.band = 1 + static_cast<int>(random() % 2);
          q.mode = random() % 4 == 0 ? "PH" : "CW";
          qsos.push_back(q);
        }
        logs.push_back(logOf(call, qsos));
      }
      Contest fast = contestOf(logs);
      Contest plain = contestOf(logs);
      Contest inOrder = contestOf(logs);
      qv::crossCheck(fast, window, shape.shareOut);
      qv::crossCheck(inOrder, window);
      plainPairs(plain, window);
      const std::string what = std::string(shape.what) + ", seed " + std::to_string(seed);
      for (std::size_t l = 0; l < fast.logs.size(); ++l) {
        ASSERT_EQ(fast.logs[l].notConfirmed, inOrder.logs[l].notConfirmed) << what;
        for (std::size_t i = 0; i < fast.logs[l].qsos.size(); ++i) {
          const CheckQso& f = fast.logs[l].qsos[i];
          const CheckQso& p = plain.logs[l].qsos[i];
          ASSERT_EQ(partnerOf(fast, f), partnerOf(plain, p))
              << what << " " << calls[l] << " QSO " << f.number;
          ASSERT_EQ(f.verdict, inOrder.logs[l].qsos[i].verdict) << what;
          // Which round took it.
          const bool bustedRound =
              f.verdict == Verdict8::BustedCall || f.verdict == Verdict8::PartnerBusted;
          if (p.taken) {
            ASSERT_EQ(bustedRound, p.verdict != Verdict8::Ok) << what;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace qvtest
