// Work shared out over threads: each takes the next item until none is left.
#pragma once

#include <cstddef>
#include <functional>

namespace qv {

// Runs `work(i)` for every i below `count` on up to `threads` threads (this
// one among them), each taking the next. An exception in one is the end of
// the whole: the first by i is thrown again once every thread has stopped.
// When the system gives no more threads, those it gave do the work.
void inParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

// The threads of this machine's cores, 1 when it does not say.
unsigned coresOfMachine();

}  // namespace qv
