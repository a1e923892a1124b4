/*
 * Turns a pending stop signal into the end of the run.
 */
#include "base/interrupt.h"

#include "base/console.h"
#include "base/stops.h"

namespace qv {

void actOnInterrupt() {
  if (interruptFlag == 0) return;
  // Of several threads that saw the flag, one gets the number; the others get 0.
  const int signal = interruptFlag.exchange(0);
  if (signal == 0) return;
  if (signal == kInterruptSignal) {
    consoleInterrupted();
    stopRun(kExitInterrupted);
  }
  stopRun(kExitSignalBase + signal);
}

}  // namespace qv
