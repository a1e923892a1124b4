// The user interrupt and the signals that end a run: Ctrl-C, a request to
// end (SIGTERM) and the loss of the terminal or window (SIGHUP) only raise a
// flag; the run stops at the next console write, file check or wait for the
// system, with exit code 255 for Ctrl-C (after "^C" on the console) and 128
// plus the signal's number for the others.
#pragma once

#include <atomic>

namespace qv {

// What the flag holds: the number of the signal that asks the run to stop,
// as POSIX numbers them; 0 when none did. Set by the signal handler, cleared
// when acted on, read by every thread of the run: atomic, and free of locks
// so that a signal handler may set it.
inline constexpr int kHangUpSignal = 1;
inline constexpr int kInterruptSignal = 2;
inline constexpr int kTerminateSignal = 15;
inline std::atomic<int> interruptFlag{0};
// The first signal of the run, kept when the flag is cleared: later signals
// change nothing.
inline std::atomic<int> firstStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
inline bool interruptPending() {
  return interruptFlag != 0;
}

// When a signal is pending: takes it (one thread only, when several look at
// once) and ends the run, for Ctrl-C after "^C" and a line end on the
// console.
void actOnInterrupt();

}  // namespace qv
