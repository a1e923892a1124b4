// Work shared out over threads: every item done once whatever the threads,
// and a failure the end of the whole, the first by its item.
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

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

TEST(Parallel, TheFirstFailureByItsItemIsThrown) {
  for (const unsigned threads : {1u, 4u, 16u}) {
    std::atomic<int> before{0};
    try {
      inParallel(500, threads, [&](std::size_t i) {
        if (i >= 10) throw std::runtime_error(std::to_string(i));
        ++before;
      });
      ADD_FAILURE() << "nothing thrown with " << threads << " threads";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "10") << threads << " threads";
    }
    // The items before it were all done.
    EXPECT_EQ(before.load(), 10) << threads << " threads";
  }
}

}  // namespace
}  // namespace qv
