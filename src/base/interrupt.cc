#include "base/interrupt.h"

#include <csignal>

#include "base/console.h"
#include "base/stops.h"

namespace qv {

namespace {

bool prepared = false;
struct sigaction oldInt, oldPipe, oldXfsz;

extern "C" void onInterrupt(int) {
  interruptFlag = 1;
}

}  // namespace

void prepareSignals() {
  interruptFlag = 0;
  if (prepared) return;
  struct sigaction act = {};
  act.sa_handler = onInterrupt;
  sigemptyset(&act.sa_mask);
  sigaction(SIGINT, &act, &oldInt);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &oldPipe);
  sigaction(SIGXFSZ, &ignore, &oldXfsz);
  prepared = true;
}

void restoreSignals() {
  if (!prepared) return;
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGPIPE, &oldPipe, nullptr);
  sigaction(SIGXFSZ, &oldXfsz, nullptr);
  prepared = false;
}

void raiseInterrupt() {
  interruptFlag = 1;
}

void actOnInterrupt() {
  if (interruptFlag == 0) return;
  interruptFlag = 0;
  consoleInterrupted();
  stopRun(255);
}

}  // namespace qv
