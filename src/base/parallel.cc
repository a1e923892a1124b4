#include "base/parallel.h"

#include <algorithm>
#include <system_error>

#include "base/interrupt.h"
#include "base/system.h"

namespace qv {

unsigned coresOfMachine() {
  return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// Takes the next item of `job` (the pool's lock held): false when none is left.
bool takeItem(WorkerPool& pool, PoolJob& job, std::size_t& item) {
  if (job.next >= job.count) return false;
  item = job.next++;
  if (job.next == job.count) std::erase(pool.jobs, &job);
  return true;
}

// Does item `item` of `job` and counts it ended; a failure ends the job.
void doItem(WorkerPool& pool, PoolJob& job, std::size_t item) {
  std::exception_ptr failed;
  try {
    job.work(item);
  } catch (...) {
    failed = std::current_exception();
  }
  const std::lock_guard<std::mutex> hold(pool.lock);
  if (failed && item < job.failedAt) {
    job.failedAt = item;
    job.failure = failed;
    // No item is started after a failure: those not taken end at once.
    if (job.next < job.count) {
      job.ended += job.count - job.next;
      job.next = job.count;
      std::erase(pool.jobs, &job);
    }
  }
  if (++job.ended == job.count) pool.finished.notify_all();
}

void serve(WorkerPool& pool) {
  sys::keepSignalsAway();
  for (;;) {
    PoolJob* job = nullptr;
    std::size_t item = 0;
    {
      std::unique_lock<std::mutex> hold(pool.lock);
      pool.wake.wait(hold, [&] { return pool.closing || !pool.jobs.empty(); });
      if (pool.closing) return;
      job = pool.jobs.front();
      takeItem(pool, *job, item);
    }
    doItem(pool, *job, item);
  }
}

}  // namespace

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> hold(lock);
    closing = true;
    jobs.clear();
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

void startJob(WorkerPool& pool, PoolJob& job, std::size_t count,
              std::function<void(std::size_t)> work, bool first) {
  {
    const std::lock_guard<std::mutex> hold(pool.lock);
    job.work = std::move(work);
    job.count = count;
    job.next = job.ended = 0;
    job.failedAt = count;
    job.failure = nullptr;
    if (count > 0 && first) pool.jobs.push_front(&job);
    if (count > 0 && !first) pool.jobs.push_back(&job);
  }
  if (count > 0 && !pool.helpers.empty()) pool.wake.notify_all();
}

void finishJob(WorkerPool& pool, PoolJob& job) {
  std::unique_lock<std::mutex> hold(pool.lock);
  for (;;) {
    std::size_t item = 0;
    if (!takeItem(pool, job, item)) break;
    hold.unlock();
    doItem(pool, job, item);
    hold.lock();
  }
  pool.finished.wait(hold, [&] { return job.ended >= job.count; });
  if (job.failure) std::rethrow_exception(job.failure);
}

void runOnWorkers(WorkerPool& pool, std::size_t count,
                  const std::function<void(std::size_t)>& work) {
  PoolJob job;
  startJob(pool, job, count, work);
  finishJob(pool, job);
}

void inParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  {
    // A pool for this one job: no more helpers than items. No item is begun
    // once a stop signal came, and this thread acts on it when all have ended.
    WorkerPool pool;
    startWorkers(pool, static_cast<unsigned>(std::min<std::size_t>(threads, count)));
    runOnWorkers(pool, count, [&work](std::size_t i) {
      if (!interruptPending()) work(i);
    });
  }
  actOnInterrupt();
}

}  // namespace qv
