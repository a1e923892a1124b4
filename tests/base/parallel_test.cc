// Work shared out over threads: every item done once whatever the threads,
// and a failure the end of the whole, the first by its item.
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/system.h"

namespace qv {
namespace {

TEST(Parallel, EveryItemOnceWhateverTheThreads) {
  for (const unsigned threads : {0u, 1u, 4u, 64u}) {
    std::vector<std::atomic<int>> done(1000);
    inParallel(done.size(), threads, [&](std::size_t i) { ++done[i]; });
    for (std::size_t i = 0; i < done.size(); ++i)
      ASSERT_EQ(done[i].load(), 1) << i << " with " << threads << " threads";
  }
  inParallel(0, 4, [](std::size_t) { FAIL() << "no item to do"; });
}

// Runs `count` items through `run` (an inParallel() or a pool's job), every
// one from `first` on failing: the first failure is thrown and the items
// before it were all done.
template <typename Run>
void expectFirstFailure(Run&& run, std::size_t count, std::size_t first, unsigned threads) {
  std::atomic<std::size_t> before{0};
  try {
    run(count, [&](std::size_t i) {
      if (i >= first) throw std::runtime_error(std::to_string(i));
      ++before;
    });
    ADD_FAILURE() << "nothing thrown with " << threads << " threads";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), std::to_string(first)) << threads << " threads";
  }
  EXPECT_EQ(before.load(), first) << threads << " threads";
}

TEST(Parallel, TheFirstFailureByItsItemIsThrown) {
  for (const unsigned threads : {1u, 4u, 16u}) {
    expectFirstFailure(
        [&](std::size_t count, const std::function<void(std::size_t)>& work) {
          inParallel(count, threads, work);
        },
        500, 10, threads);
  }
}

// A pool's rounds, one after another: every item of each done once, a
// failure thrown in its own round only, the pool still whole after it.
TEST(Parallel, PoolRoundsEachItemOnce) {
  for (const unsigned threads : {1u, 3u, 8u}) {
    WorkerPool pool;
    startWorkers(pool, threads);
    for (int round = 0; round < 200; ++round) {
      const std::size_t count = static_cast<std::size_t>(round % 37);
      std::vector<std::atomic<int>> done(count);
      runOnWorkers(pool, count, [&](std::size_t i) { ++done[i]; });
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(done[i].load(), 1) << "round " << round << ", item " << i;
    }
    expectFirstFailure(
        [&](std::size_t count, const std::function<void(std::size_t)>& work) {
          runOnWorkers(pool, count, work);
        },
        300, 20, threads);
    std::atomic<int> after{0};
    runOnWorkers(pool, 50, [&](std::size_t) { ++after; });
    EXPECT_EQ(after.load(), 50) << threads << " threads";
  }
}

// Jobs started one after another run beside each other, and each is finished
// on its own, in any order: a failure is its job's alone.
TEST(Parallel, JobsStartedTogetherFinishedApart) {
  for (const unsigned threads : {1u, 4u}) {
    WorkerPool pool;
    startWorkers(pool, threads);
    for (int round = 0; round < 50; ++round) {
      std::vector<std::atomic<int>> a(40), b(25);
      PoolJob first, second;
      startJob(pool, first, a.size(), [&](std::size_t i) {
        if (round % 5 == 0 && i == 7) throw std::runtime_error("seven");
        ++a[i];
      });
      startJob(pool, second, b.size(), [&](std::size_t i) { ++b[i]; });
      finishJob(pool, second);
      for (std::size_t i = 0; i < b.size(); ++i)
        ASSERT_EQ(b[i].load(), 1) << "round " << round << ", item " << i;
      if (round % 5 == 0) {
        EXPECT_THROW(finishJob(pool, first), std::runtime_error) << "round " << round;
        continue;
      }
      finishJob(pool, first);
      for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i].load(), 1) << "round " << round << ", item " << i;
    }
  }
}

}  // namespace
}  // namespace qv

// Memory of small pages written by several threads at once, each its own
// part, and handed on as a value: the block moves, the one it left is empty.
TEST(SmallPages, WrittenByManyThreadsAndMoved) {
  constexpr std::size_t kParts = 8, kPart = std::size_t{3} << 18;  // 6 MiB
  qv::sys::SmallPages pages = qv::sys::takeSmallPages(kParts * kPart);
  ASSERT_NE(pages.bytes, nullptr);
  EXPECT_EQ(pages.size, kParts * kPart);
  qv::inParallel(kParts, 4, [&](std::size_t part) {
    std::memset(pages.bytes + part * kPart, static_cast<int>('a' + part), kPart);
  });
  qv::sys::SmallPages moved = std::move(pages);
  EXPECT_EQ(pages.bytes, nullptr);
  for (std::size_t part = 0; part < kParts; ++part) {
    EXPECT_EQ(moved.bytes[part * kPart], static_cast<char>('a' + part));
    EXPECT_EQ(moved.bytes[(part + 1) * kPart - 1], static_cast<char>('a' + part));
  }
  EXPECT_EQ(qv::sys::takeSmallPages(0).bytes, nullptr);
}
