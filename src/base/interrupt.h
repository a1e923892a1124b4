// The user interrupt and the signals that end a run: Ctrl-C (SIGINT), SIGTERM
// and SIGHUP only raise a flag; the run stops at the next console write, file
// check or wait for the system, with exit code 255 for Ctrl-C (after "^C" on
// the console) and 128 plus the signal's number for the others.
#pragma once

#include <csignal>

namespace qv {

// The number of the signal that asks the run to stop; 0 when none did. Set by
// the signal handler, cleared when acted on.
inline volatile std::sig_atomic_t interruptFlag = 0;
inline bool interruptPending() {
  return interruptFlag != 0;
}

// What the process did with the signals before the run took them over.
struct SavedSignals {
  struct sigaction stop[3];
  struct sigaction ignored[2];
};

// Watches for the signals that stop a run (without restarting a call they
// break off, so that a wait ends too) and makes a full file or a closed stream
// show as a failed operation rather than a killed process.
SavedSignals prepareSignals();
// Undoes what prepareSignals() set up.
void restoreSignals(const SavedSignals& saved);
// When a signal is pending: ends the run, for Ctrl-C after "^C" and a line
// end on the console.
void actOnInterrupt();

}  // namespace qv
