// Work shared out over threads: each takes the next item until none is left.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

// Runs `work(i)` for every i below `count` on up to `threads` threads (this
// one among them), each taking the next. An exception in one is the end of
// the whole: the first by i is thrown again once every thread has stopped.
// When the system gives no more threads, those it gave do the work.
void inParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

// The threads of this machine's cores, 1 when it does not say.
unsigned coresOfMachine();

// Threads kept for work handed out again and again, as a pass over a log
// does batch after batch, so that no round pays for starting threads. A
// round runs as inParallel() does, the calling thread among its workers.
struct WorkerPool {
  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  std::vector<std::thread> helpers;
  std::mutex lock;
  std::condition_variable wake, finished;
  // The round: its work, its items, the next item to take (the round's
  // number in the high half, so that a helper late for one round takes
  // nothing of the next) and the items ended.
  const std::function<void(std::size_t)>* work = nullptr;
  std::size_t count = 0;
  std::atomic<std::uint64_t> next{0};
  std::uint32_t round = 0;
  std::size_t ended = 0;
  std::size_t failedAt = 0;
  std::exception_ptr failure;
  bool closing = false;
};

// Starts up to `threads` - 1 helpers for `pool` (fewer when the system gives
// fewer; none for 0 or 1).
void startWorkers(WorkerPool& pool, unsigned threads);

// Runs `work(i)` for every i below `count` on the pool's helpers and this
// thread; returns when every item has ended. The first failure by item is
// thrown again, no item being started after it.
void runOnWorkers(WorkerPool& pool, std::size_t count,
                  const std::function<void(std::size_t)>& work);

}  // namespace qv
