#include "base/interrupt.h"

#include <csignal>

#include "base/console.h"
#include "base/stops.h"

namespace qv {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
static_assert(std::size(kStopSignals) == std::size(SavedSignals{}.stop));
static_assert(std::size(kIgnoredSignals) == std::size(SavedSignals{}.ignored));

extern "C" void onStopSignal(int signal) {
  if (interruptFlag == 0) interruptFlag = signal;
}

}  // namespace

SavedSignals prepareSignals() {
  interruptFlag = 0;
  SavedSignals saved{};
  struct sigaction act = {};
  act.sa_handler = onStopSignal;
  sigemptyset(&act.sa_mask);
  act.sa_flags = 0;  // no SA_RESTART: a blocked open or read returns
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    sigaction(kStopSignals[i], &act, &saved.stop[i]);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
    sigaction(kIgnoredSignals[i], &ignore, &saved.ignored[i]);
  return saved;
}

void restoreSignals(const SavedSignals& saved) {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    sigaction(kStopSignals[i], &saved.stop[i], nullptr);
  for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
    sigaction(kIgnoredSignals[i], &saved.ignored[i], nullptr);
}

void actOnInterrupt() {
  const int signal = interruptFlag;
  if (signal == 0) return;
  interruptFlag = 0;
  if (signal == SIGINT) {
    consoleInterrupted();
    stopRun(kExitInterrupted);
  }
  stopRun(kExitSignalBase + signal);
}

}  // namespace qv
