#include "base/reserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace qv {

namespace {

// Larger than what the stop needs (the exception objects, the folder look-ups
// of the erase), and large enough that the C library gives it back to the
// system as a whole when it is freed.
constexpr std::size_t kReserveBytes = std::size_t{256} << 10;

// Taken by the one thread that gives it back: several threads may find no
// memory at once.
std::atomic<void*> reserve = nullptr;

void giveBackReserve() {
  std::free(reserve.exchange(nullptr));
  // The next failure is final.
  std::set_new_handler(nullptr);
}

}  // namespace

bool takeStopReserve() {
  // Address space, which is what a limit takes away; its pages are never
  // touched, so it costs the run no memory.
  reserve = std::malloc(kReserveBytes);
  if (reserve.load() == nullptr) return false;
  std::set_new_handler(giveBackReserve);
  return true;
}

}  // namespace qv
