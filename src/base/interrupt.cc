/*
 * Turns a pending stop signal into the end of the run.
 */
#include "base/interrupt.h"

#include "base/console.h"
#include "base/stops.h"

namespace qv {

void actOnInterrupt() {
  const int signal = interruptFlag;
  if (signal == 0) return;
  // Cleared first, so the signal is acted on once.
  interruptFlag = 0;
  if (signal == kInterruptSignal) {
    consoleInterrupted();
    stopRun(kExitInterrupted);
  }
  stopRun(kExitSignalBase + signal);
}

}  // namespace qv
