#include "base/reserve.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace qv {

namespace {

// Larger than what the stop needs (the exception objects, the folder look-ups
// of the erase), and large enough that the C library gives it back to the
// system as a whole when it is freed.
constexpr std::size_t kReserveBytes = std::size_t{256} << 10;

void* reserve = nullptr;

void giveBackReserve() {
  std::free(reserve);
  reserve = nullptr;
  // The next failure is final.
  std::set_new_handler(nullptr);
}

}  // namespace

bool takeStopReserve() {
  reserve = std::malloc(kReserveBytes);
  if (reserve == nullptr) return false;
  // Touched, so that the memory is the program's and not only promised.
  std::memset(reserve, 0, kReserveBytes);
  std::set_new_handler(giveBackReserve);
  return true;
}

}  // namespace qv
