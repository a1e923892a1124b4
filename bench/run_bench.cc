// Runs the built program on generated logs of growing size and prints, per
// size, the wall time, the time per QSO, the peak memory and the ratio of the
// wall time to the I/O floor (a plain program that copies the log as the
// joined log, reads that twice and writes the two reports' bytes, all as new
// files); then the same for the night as
// an ADIF export, with the ratio of its wall time to the DOS log's; then the
// same night with the station page asked for: its wall time, peak memory,
// the ratio to the run without the page and the page's bytes per QSO. The
// program and the floor take turns, nine rounds of each; each time is the
// best of the nine, each ratio that of the bests, and a second line gives
// the medians and their ratios.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "log_generator.h"

namespace {

namespace fs = std::filesystem;
using qvbench::readAll;
using qvbench::runIn;
using qvbench::Timing;
using qvbench::writeAll;

constexpr int kRounds = 9;

// The sizes of the two reports a run wrote, as the floor's arguments.
std::vector<std::string> reportSizes(const std::string& dir) {
  return {std::to_string(fs::file_size(dir + "/QY2BB.sum")),
          std::to_string(fs::file_size(dir + "/QY2BB.cbr"))};
}

// The peak memory in MiB of the program on `log` in `dir`, measured by the
// small helper that starts it (-1 when the run failed).
double peakMegabytes(const std::string& dir, const std::string& helper, const std::string& program,
                     const std::string& log) {
  const std::string out = dir + "/PEAK.OUT";
  if (runIn(dir, {helper, out, program, log}).status != 0) return -1;
  return std::atof(readAll(out).c_str()) / 1024.0;
}

// The best of `times`, or their median.
double pick(std::vector<double> times, bool median) {
  std::sort(times.begin(), times.end());
  return median ? times[times.size() / 2] : times.front();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: quorvant_bench QUORVANT IO_FLOOR PEAK_MEMORY CTY.DAT [QSOS...]\n");
    return 1;
  }
  const std::string program = fs::absolute(argv[1]).string();
  const std::string floorProgram = fs::absolute(argv[2]).string();
  const std::string peakProgram = fs::absolute(argv[3]).string();
  const std::string country = readAll(argv[4]);
  if (country.empty()) {
    std::fprintf(stderr, "quorvant_bench: no country file at %s\n", argv[4]);
    return 1;
  }
  std::vector<int> sizes;
  for (int i = 5; i < argc; ++i)
    sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000, 100000};
  const std::vector<std::string> prefixes = qvbench::prefixesOfCountryFile(country);

  std::printf("%8s %10s %12s %10s %10s %8s %10s %10s %10s %10s %10s %10s %10s\n", "QSOs", "wall ms",
              "us per QSO", "peak MB", "floor ms", "ratio", "ADIF ms", "ADIF MB", "ADIF/DOS",
              "page ms", "page MB", "page/none", "page B/QSO");
  for (int qsos : sizes) {
    char pattern[] = "/tmp/quorvant-bench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    qvbench::LogShape shape;
    shape.qsos = qsos;
    shape.seed = static_cast<std::uint32_t>(qsos);
    const std::string log = qvbench::generateLog(shape, prefixes);
    const std::string settings =
        "mycall=QY2BB\r\ncategory=SINGLE-OP\r\nmask=111222 333333333 44444 555 666666666666 "
        "77 888 99\r\n";
    writeAll(dir + "/QUORVANT.INI", settings);
    // The night once more in a folder of its own whose settings ask for the
    // page.
    const std::string pageDir = dir + "/page";
    fs::create_directory(pageDir);
    writeAll(pageDir + "/QUORVANT.INI", settings + "page=yes\r\n");
    writeAll(pageDir + "/CTY.DAT", country);
    writeAll(pageDir + "/BENCH.LOG", log);
    writeAll(dir + "/CTY.DAT", country);
    writeAll(dir + "/BENCH.LOG", log);
    // The same night as an ADIF export.
    writeAll(dir + "/BENCH.ADI", qvbench::adifOfLog(log, shape.mask));

    // The program and the floor take turns, each run starting with no
    // dirty pages left from the one before, so that both meet the same
    // machine, and writing its reports as new files, as the floor writes its
    // own: written over the reports of the run before, whose blocks are on
    // the disk by then, they are first freed there (some 4 ms for the 13 MB
    // of this night's, on this machine).
    std::vector<double> runs, floors, adifRuns, pageRuns;
    std::vector<std::string> reports;
    // A run of the program in `folder` on `log`, its time kept; false when
    // it failed.
    const auto keep = [&](const std::string& folder, const char* log, const char* what,
                          std::vector<double>& kept) {
      for (const char* report : {"/QY2BB.sum", "/QY2BB.cbr", "/QY2BB.html"})
        fs::remove(folder + report);
      ::sync();
      const Timing t = runIn(folder, {program, log});
      if (t.status != 0) {
        std::fprintf(stderr, "the run %son %d QSOs ended with %d\n", what, qsos, t.status);
        return false;
      }
      kept.push_back(t.seconds);
      return true;
    };
    for (int round = 0; round < kRounds; ++round) {
      if (!keep(dir, "BENCH.LOG", "", runs)) return 1;
      if (round == 0) reports = reportSizes(dir);
      ::sync();
      floors.push_back(runIn(dir, {floorProgram, "BENCH.LOG", reports[0], reports[1]}).seconds);
      if (!keep(dir, "BENCH.ADI", "of the ADIF log ", adifRuns)) return 1;
      if (!keep(pageDir, "BENCH.LOG", "with the page ", pageRuns)) return 1;
    }
    const double peak = peakMegabytes(dir, peakProgram, program, "BENCH.LOG");
    const double adifPeak = peakMegabytes(dir, peakProgram, program, "BENCH.ADI");
    const double pagePeak = peakMegabytes(pageDir, peakProgram, program, "BENCH.LOG");
    const double pageBytes = static_cast<double>(fs::file_size(pageDir + "/QY2BB.html"));
    for (const bool median : {false, true}) {
      const double run = pick(runs, median), floor = pick(floors, median),
                   adif = pick(adifRuns, median), page = pick(pageRuns, median);
      std::printf(
          "%8s %10.1f %12.2f %10.1f %10.1f %8.2f %10.1f %10.1f %10.2f %10.1f %10.1f %10.2f "
          "%10.1f\n",
          median ? "median" : std::to_string(qsos).c_str(), run * 1e3, run * 1e6 / qsos, peak,
          floor * 1e3, run / floor, adif * 1e3, adifPeak, adif / run, page * 1e3, pagePeak,
          page / run, pageBytes / qsos);
    }
    std::fflush(stdout);
    if (std::getenv("QUORVANT_BENCH_KEEP") == nullptr) fs::remove_all(dir);
  }
  return 0;
}
