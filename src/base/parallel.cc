#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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
      pool.emplace_back(worker);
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

}  // namespace qv
