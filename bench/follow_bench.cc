// The time a followed night takes from a change of its log to the rewritten
// page: the program follows a generated night of each size, a QSO line is
// appended as a logger appends it, and the page is read until it is whole
// and new. Printed beside the one-second settling time that is part of it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "log_generator.h"

namespace fs = std::filesystem;
using qvbench::readAll;
using qvbench::writeAll;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kChanges = 7;
constexpr double kSettling = 1.0;

bool wholePage(const std::string& page) {
  return page.size() > 8 && page.compare(page.size() - 8, 8, "</html>\n") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: follow_bench QUORVANT CTY.DAT [QSOS...]\n");
    return 1;
  }
  const std::string program = fs::absolute(argv[1]).string();
  const std::string country = readAll(argv[2]);
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i)
    sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000};
  const std::vector<std::string> prefixes = qvbench::prefixesOfCountryFile(country);
  std::printf("%8s %14s %14s %16s %16s\n", "QSOs", "median s", "worst s", "beyond settling",
              "worst beyond");
  for (const int qsos : sizes) {
    char pattern[] = "/tmp/quorvant-follow-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    qvbench::LogShape shape;
    shape.qsos = qsos;
    shape.seed = static_cast<std::uint32_t>(qsos);
    std::string log = qvbench::generateLog(shape, prefixes);
    writeAll(dir + "/QUORVANT.INI",
             "mycall=QY2BB\r\npage=yes\r\nmask=111222 333333333 44444 555 666666666666 77 888 "
             "99\r\n");
    writeAll(dir + "/CTY.DAT", country);
    writeAll(dir + "/BENCH.LOG", log);
    const std::string page = dir + "/QY2BB.html";
    const pid_t pid = qvbench::startIn(dir, {program, "--follow", "BENCH.LOG"});
    // The first run's page.
    while (!wholePage(readAll(page)))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<double> took;
    for (int i = 0; i < kChanges; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      const std::string before = readAll(page);
      // A QSO more, in the minute after the night's last.
      char line[80];
      std::snprintf(line, sizeof line, "160CW  31-Dec-26 23:%02d %4d QY%dZZ        KV 599 UR\r\n",
                    i, i + 1, i);
      log += line;
      const auto changed = Clock::now();
      writeAll(dir + "/BENCH.LOG", log);
      std::string now;
      do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now = readAll(page);
      } while (!wholePage(now) || now == before);
      took.push_back(std::chrono::duration<double>(Clock::now() - changed).count());
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::sort(took.begin(), took.end());
    const double median = took[took.size() / 2], worst = took.back();
    std::printf("%8d %14.3f %14.3f %16.3f %16.3f\n", qsos, median, worst, median - kSettling,
                worst - kSettling);
    fs::remove_all(dir);
  }
  return 0;
}
