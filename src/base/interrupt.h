// The user interrupt: Ctrl-C only raises a flag; the run stops at the next
// console write or file check, with exit code 255.
#pragma once

#include <csignal>

namespace qv {

// Set by the signal handler, cleared when acted on.
inline volatile std::sig_atomic_t interruptFlag = 0;
inline bool interruptPending() {
  return interruptFlag != 0;
}

// Watches for Ctrl-C and makes a full file or a closed stream show as a failed
// operation rather than a killed process.
void prepareSignals();
// Undoes what prepareSignals() set up.
void restoreSignals();
// Records an interrupt as the signal handler does.
void raiseInterrupt();
// When an interrupt is pending: writes "^C" and a line end on the console and
// ends the run with exit code 255.
void actOnInterrupt();

}  // namespace qv
