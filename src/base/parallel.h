// Work shared out over threads: each takes the next item until none is left.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

// Runs `work(i)` for every i below `count` on up to `threads` threads (this
// one among them), each taking the next. An exception in one is the end of
// the whole: the first by i is thrown again once every thread has stopped.
// When the system gives no more threads, those it gave do the work. Once a
// stop signal is pending no item is begun, and this thread acts on it
// (actOnInterrupt) when every thread has stopped.
void inParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

// The threads of this machine's cores, 1 when it does not say.
unsigned coresOfMachine();

// The bytes of a line of memory, as the caches of most cores move it: what
// one thread writes often and others read is kept on lines of its own.
inline constexpr std::size_t kCacheLine = 64;

// Asks the processor to bring the line of memory at `at` into its caches
// for a read soon after: reads of scattered memory that are asked for ahead
// wait for memory together rather than one after another.
inline void prefetchLine(const void* at) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  // As an instruction of its own: g++ 12 drops the builtin where it finds
  // the address's load has no other use.
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(at)));
#elif defined(__GNUC__)
  __builtin_prefetch(at);
#else
  (void)at;
#endif
}

// Threads kept for work handed out again and again, as a pass over a log
// does piece after piece, so that no job pays for starting threads. A job
// is started and runs on the helpers while its starter goes on; the starter
// finishes it, doing what is left of it itself. Jobs are taken in the order
// they were started, but for those started first.
struct PoolJob {
  std::function<void(std::size_t)> work;
  std::size_t count = 0;  // its items
  std::size_t next = 0;   // the next item to take
  std::size_t ended = 0;
  std::size_t failedAt = 0;
  std::exception_ptr failure;
};

struct WorkerPool {
  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Drops the jobs not yet taken and waits for the items being done.
  ~WorkerPool();

  std::vector<std::thread> helpers;
  std::mutex lock;
  std::condition_variable wake, finished;
  std::deque<PoolJob*> jobs;  // started, with items not yet taken
  bool closing = false;
};

// Starts up to `threads` - 1 helpers for `pool` (fewer when the system gives
// fewer; none for 0 or 1).
void startWorkers(WorkerPool& pool, unsigned threads);

// Starts `job`: `work(i)` for every i below `count`, on the pool's helpers,
// after the jobs started before it, or before them when it comes `first`.
// `job` and what `work` uses must stay until the job is finished.
void startJob(WorkerPool& pool, PoolJob& job, std::size_t count,
              std::function<void(std::size_t)> work, bool first = false);

// Does what is left of `job` on this thread and returns when every item has
// ended. The first failure by item is thrown again, no item being started
// after it.
void finishJob(WorkerPool& pool, PoolJob& job);

// A job started and finished at once.
void runOnWorkers(WorkerPool& pool, std::size_t count,
                  const std::function<void(std::size_t)>& work);

}  // namespace qv
