#include "base/parallel.h"

#include <algorithm>
#include <system_error>

#include "base/system.h"

namespace qv {

void inParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::mutex lock;
  std::size_t failedAt = count;
  std::exception_ptr failure;
  auto worker = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(lock);
        if (i < failedAt) {
          failedAt = i;
          failure = std::current_exception();
        }
        next.store(count);
        return;
      }
    }
  };
  const unsigned n = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(count)));
  std::vector<std::thread> pool;
  try {
    pool.reserve(n - 1);
    for (unsigned t = 1; t < n; ++t)
      pool.emplace_back([&worker] {
        sys::keepSignalsAway();
        worker();
      });
  } catch (const std::system_error&) {
    // No more threads to be had: those there are do it all.
  } catch (const std::bad_alloc&) {
  }
  worker();
  for (std::thread& t : pool)
    t.join();
  if (failure) std::rethrow_exception(failure);
}

unsigned coresOfMachine() {
  return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// One round as a thread took it from the pool.
struct Round {
  std::uint32_t number;
  std::size_t count;
  const std::function<void(std::size_t)>* work;
};

// Takes and does the items of `round` of `pool` until none is left.
void takeItems(WorkerPool& pool, const Round& round) {
  const std::uint64_t high = static_cast<std::uint64_t>(round.number) << 32;
  for (;;) {
    std::uint64_t at = pool.next.load();
    // The items of another round, or none left of this one.
    if ((at & ~0xffffffffull) != high || (at & 0xffffffffull) >= round.count) return;
    if (!pool.next.compare_exchange_weak(at, at + 1)) continue;
    const std::size_t i = at & 0xffffffffull;
    std::exception_ptr failed;
    try {
      (*round.work)(i);
    } catch (...) {
      failed = std::current_exception();
    }
    const std::lock_guard<std::mutex> hold(pool.lock);
    if (failed && i < pool.failedAt) {
      pool.failedAt = i;
      pool.failure = failed;
      // No item is started after a failure: those not taken end at once.
      const std::uint64_t taken = pool.next.exchange(high | round.count) & 0xffffffffull;
      pool.ended +=
          static_cast<std::size_t>(round.count - std::min<std::uint64_t>(taken, round.count));
    }
    if (++pool.ended == round.count) pool.finished.notify_all();
  }
}

void serve(WorkerPool& pool) {
  sys::keepSignalsAway();
  std::uint32_t seen = 0;
  for (;;) {
    Round round;
    {
      std::unique_lock<std::mutex> hold(pool.lock);
      pool.wake.wait(hold, [&] { return pool.closing || pool.round != seen; });
      if (pool.closing) return;
      seen = pool.round;
      round = {pool.round, pool.count, pool.work};
    }
    takeItems(pool, round);
  }
}

}  // namespace

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> hold(lock);
    closing = true;
  }
  wake.notify_all();
  for (std::thread& t : helpers)
    t.join();
}

void startWorkers(WorkerPool& pool, unsigned threads) {
  try {
    pool.helpers.reserve(threads > 1 ? threads - 1 : 0);
    for (unsigned t = 1; t < threads; ++t)
      pool.helpers.emplace_back(serve, std::ref(pool));
  } catch (const std::system_error&) {
    // No more threads to be had: those there are do it all.
  } catch (const std::bad_alloc&) {
  }
}

void runOnWorkers(WorkerPool& pool, std::size_t count,
                  const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  Round round{0, count, &work};
  {
    const std::lock_guard<std::mutex> hold(pool.lock);
    round.number = ++pool.round;
    pool.work = &work;
    pool.count = count;
    pool.ended = 0;
    pool.failedAt = count;
    pool.failure = nullptr;
    pool.next.store(static_cast<std::uint64_t>(round.number) << 32);
  }
  if (!pool.helpers.empty()) pool.wake.notify_all();
  takeItems(pool, round);
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> hold(pool.lock);
    pool.finished.wait(hold, [&] { return pool.ended >= pool.count; });
    failure = pool.failure;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qv
