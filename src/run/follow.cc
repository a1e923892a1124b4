// A followed night: the station run made again whenever a log changes, so
// that the operator sees the contest's rules bite while the log grows.
#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/console.h"
#include "base/file_system.h"
#include "base/interrupt.h"
#include "base/path_name.h"
#include "base/stops.h"
#include "base/system.h"
#include "run/run.h"

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

// How often the logs are looked at, and how long a change must rest before
// the logs are scored again: a logger writes a QSO in a few steps.
constexpr auto kLookGap = std::chrono::milliseconds(50);
constexpr auto kSettling = std::chrono::seconds(1);

// Every log of the run as a look finds it; the logs are never opened.
std::vector<sys::FileLook> looksOf(const FileSystem& fs, const std::vector<const char*>& words) {
  std::vector<sys::FileLook> looks;
  looks.reserve(words.size());
  for (std::size_t i = 1; i < words.size(); ++i)
    looks.push_back(fs.lookAtPath(PathName(std::string_view(words[i]))));
  return looks;
}

// Waits until the logs differ from `atStart` and then rest unchanged for the
// settling time; false when a signal asks the follow to end first.
bool waitForChange(const FileSystem& fs, const std::vector<const char*>& words,
                   const std::vector<sys::FileLook>& atStart) {
  std::vector<sys::FileLook> last = atStart;
  bool changed = false;
  Clock::time_point since{};
  for (;;) {
    if (interruptPending()) return false;
    std::vector<sys::FileLook> now = looksOf(fs, words);
    if (now != last) {
      changed = changed || now != atStart;
      last = std::move(now);
      since = Clock::now();
    } else if (changed && Clock::now() - since >= kSettling) {
      return true;
    }
    std::this_thread::sleep_for(kLookGap);
  }
}

}  // namespace

int runFollow(int argc, const char* const* argv, const RunSetup& setup) {
  // The words of each run: the program's, then those after "--follow".
  std::vector<const char*> words;
  std::unique_ptr<sys::SignalGuard> signals;
  try {
    words.assign(argv, argv + argc);
    words.erase(words.begin() + 1);
    signals = std::make_unique<sys::SignalGuard>();
  } catch (const std::bad_alloc&) {
    return stopForWantOfMemory(__FILE__, __LINE__);
  }
  const FileSystem& fs = setup.files != nullptr ? *setup.files : systemFileSystem();
  std::uint64_t runs = 0;
  int code = kExitDone;
  for (;;) {
    const std::vector<sys::FileLook> atStart = looksOf(fs, words);
    const StationRun ran = runStation(static_cast<int>(words.size()), words.data(), setup, true);
    ++runs;
    code = ran.exitCode;
    // A signal within a run ends the follow as it ends that run; so does a
    // refusal of the first run, as a station run refuses.
    if (ran.bySignal || (runs == 1 && code == kExitRefused)) return code;
    if (!ran.status.empty()) consoleStatusLine(ran.status);
    if (!waitForChange(fs, words, atStart)) break;
  }
  const int signal = interruptFlag.exchange(0);
  if (signal == kInterruptSignal) consoleInterrupted();
  consoleLastLine("Followed " + std::to_string(runs) + " runs.");
  signals.reset();
  return code;
}

}  // namespace qv
