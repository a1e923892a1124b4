#include "base/interrupt.h"

#include <csignal>

#include "base/console.h"
#include "base/stops.h"

namespace qv {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

bool prepared = false;
struct sigaction oldStop[std::size(kStopSignals)], oldIgnored[std::size(kIgnoredSignals)];

extern "C" void onStopSignal(int signal) {
  if (interruptFlag == 0) interruptFlag = signal;
}

}  // namespace

void prepareSignals() {
  interruptFlag = 0;
  if (prepared) return;
  struct sigaction act = {};
  act.sa_handler = onStopSignal;
  sigemptyset(&act.sa_mask);
  act.sa_flags = 0;  // no SA_RESTART: a blocked open or read returns
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    sigaction(kStopSignals[i], &act, &oldStop[i]);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
    sigaction(kIgnoredSignals[i], &ignore, &oldIgnored[i]);
  prepared = true;
}

void restoreSignals() {
  if (!prepared) return;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    sigaction(kStopSignals[i], &oldStop[i], nullptr);
  for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
    sigaction(kIgnoredSignals[i], &oldIgnored[i], nullptr);
  prepared = false;
}

void raiseInterrupt(int signal) {
  interruptFlag = signal;
}

void actOnInterrupt() {
  const int signal = interruptFlag;
  if (signal == 0) return;
  interruptFlag = 0;
  if (signal == SIGINT) {
    consoleInterrupted();
    stopRun(255);
  }
  stopRun(128 + signal);
}

}  // namespace qv
