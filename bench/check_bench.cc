// The committee's check on a generated contest: 2,000 logs of 500 QSOs each
// (1,000,000 QSOs), with 1 to 2 percent busted calls and exchanges, QSOs the
// other station did not log and calls that sent no log, timed with 1, 2, 4
// and all threads, alternating with one station run over all its QSOs as a
// single log (its reports taken away before each, as new files). Prints the
// best and median wall times of nine rounds, their ratios and the peak
// memory per QSO. Then two contests made to be hard on the pairing: two logs that
// worked each other 100,000 times each within two hours, and two of 6,000.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "log_generator.h"

namespace fs = std::filesystem;

namespace {

using qvbench::readAll;
using qvbench::runIn;
using qvbench::Timing;
using qvbench::writeAll;

// The minute is only the sort key: with the skew it can reach -1 or 360, while the time printed in
// the line is held to 0 to 359. The line is complete with its CR LF.
struct Qso {
  int minute;  // from 17:00
  std::string line;
};

// The contest: each pair QSO logged by both stations, a minute or two apart
// at most, with the noise a real contest has.
void generateContest(const std::string& dir, const std::vector<std::string>& prefixes, int stations,
                     int pairQsos) {
  // The fixed seed gives the same contest for the same arguments and prefixes; a draw added,
  // dropped or moved changes everything after it.
  std::mt19937 random(2026);
  std::vector<std::string> calls;
  std::vector<std::string> codes;
  for (int s = 0; calls.size() < static_cast<std::size_t>(stations); ++s) {
    const std::string& prefix = prefixes[random() % prefixes.size()];
    std::string call = prefix + std::to_string(random() % 10);
    // The condition draws anew at each test: 0 and 1 pass with either draw, 2 passes only when the
    // draw is odd and 3 never does, so the suffix has two or three letters.
    for (int k = 0; k < 2 + static_cast<int>(random() % 2); ++k)
      call += static_cast<char>('A' + random() % 26);
    if (std::find(calls.begin(), calls.end(), call) != calls.end()) continue;
    calls.push_back(call);
    codes.push_back(std::string{static_cast<char>('A' + random() % 26),
                                static_cast<char>('A' + random() % 26)});
  }
  std::vector<std::vector<Qso>> logs(static_cast<std::size_t>(stations));
  std::vector<int> serial(static_cast<std::size_t>(stations), 0);
  const auto line = [&](int s, int minute, int band, const std::string& worked, int sent,
                        int received, const std::string& code) {
    const int hour = 17 + minute / 60, min = minute % 60;
    const bool cw = hour >= 21;
    char text[160];
    std::snprintf(text, sizeof text,
                  "QSO: %s %s 2026-12-19 %02d%02d %-13s %s %3d %s %-13s %s %3d %s\r\n",
                  band == 1 ? "1830" : "3550", cw ? "CW" : "PH", hour, min, calls[s].c_str(),
                  cw ? "599" : "59", sent, codes[s].c_str(), worked.c_str(), cw ? "599" : "59",
                  received, code.c_str());
    return std::string(text);
  };
  // Changes one character after the first, so the call must have at least two; the letter drawn
  // may equal the old one and leave the call as it was.
  const auto busted = [&](std::string call) {
    call[1 + random() % (call.size() - 1)] = static_cast<char>('A' + random() % 26);
    return call;
  };
  for (int i = 0; i < pairQsos; ++i) {
    const int a = static_cast<int>(random() % stations);
    int b = static_cast<int>(random() % stations);
    if (b == a) b = (b + 1) % stations;
    // In the first period (phone) or the third (CW).
    const int minute = random() % 2 == 0 ? static_cast<int>(random() % 120)
                                         : 240 + static_cast<int>(random() % 120);
    const int band = 1 + static_cast<int>(random() % 2);
    // Both numbers are taken before the noise is applied, so a QSO that the other station leaves
    // out still uses up its serial and shows as a gap in that log.
    const int sa = ++serial[a], sb = ++serial[b];
    // One draw from 0 to 999 decides, so a QSO gets at most one kind of noise: 15 values bust the
    // call, 15 the exchange, 5 name a call without a log and 10 keep the QSO out of b's log.
    const int noise = static_cast<int>(random() % 1000);
    const int skew = static_cast<int>(random() % 3) - 1;
    std::string workedB = calls[b];
    int receivedB = sb;
    if (noise < 15) workedB = busted(workedB);                                // a busted call
    if (noise >= 15 && noise < 30) receivedB = sb + 1;                        // a busted exchange
    // Ends in a digit and Z, while generated calls end in two letters, so it cannot match a
    // station that has a log.
    if (noise >= 30 && noise < 35) workedB = "QQ" + std::to_string(i) + "Z";  // no log
    logs[a].push_back({minute, line(a, minute, band, workedB, sa, receivedB, codes[b])});
    if (noise >= 35 && noise < 45) continue;  // the other station did not log it
    logs[b].push_back({minute + skew, line(b, std::clamp(minute + skew, 0, 359), band, calls[a], sb,
                                           sa, codes[a])});
  }
  fs::create_directory(dir + "/LOGS");
  std::string all = "START-OF-LOG: 3.0\r\nCALLSIGN: QY2BB\r\n";
  for (int s = 0; s < stations; ++s) {
    // Stable, so that QSOs of the same minute keep the order they were made in, with rising
    // serials.
    std::stable_sort(logs[s].begin(), logs[s].end(),
                     [](const Qso& x, const Qso& y) { return x.minute < y.minute; });
    std::string text = "START-OF-LOG: 3.0\r\nCALLSIGN: " + calls[s] +
                       "\r\nCATEGORY-OPERATOR: SINGLE-OP\r\nCLAIMED-SCORE: 0\r\n";
    // Both files get their lines in one pass, so the station run and the check read the same QSOs;
    // ALL.CBR is in time order only within each station's part.
    for (const Qso& q : logs[s]) {
      text += q.line;
      all += q.line;
    }
    text += "END-OF-LOG:\r\n";
    writeAll(dir + "/LOGS/" + std::to_string(s) + ".cbr", text);
  }
  writeAll(dir + "/ALL.CBR", all + "END-OF-LOG:\r\n");
}

// Two logs, A's and B's, each of `qsos` QSOs with the other at random minutes
// of two hours: every QSO of one within the window of hundreds of the other's.
void generatePair(const std::string& dir, int qsos) {
  std::mt19937 random(static_cast<std::uint32_t>(qsos));
  fs::create_directory(dir + "/LOGS");
  const char* calls[2] = {"QY1AA", "QY2BB"};
  for (int s = 0; s < 2; ++s) {
    std::string text = "START-OF-LOG: 3.0\r\nCALLSIGN: " + std::string(calls[s]) + "\r\n";
    for (int i = 0; i < qsos; ++i) {
      const int minute = static_cast<int>(random() % 120);
      char line[128];
      std::snprintf(line, sizeof line,
                    "QSO: 1830 PH 2026-12-19 %02d%02d %-10s 59 %d AB %-10s 59 %d XY\r\n",
                    17 + minute / 60, minute % 60, calls[s], i + 1, calls[1 - s],
                    1 + static_cast<int>(random() % static_cast<unsigned>(qsos)));
      text += line;
    }
    writeAll(dir + "/LOGS/" + std::to_string(s) + ".cbr", text + "END-OF-LOG:\r\n");
  }
}

// The check of two logs of `qsos` QSOs each: its best time of three and its
// peak memory per QSO.
bool checkPair(const std::string& dir, const std::string& program, const std::string& peak,
               int qsos) {
  const std::string pair = dir + "/PAIR" + std::to_string(qsos);
  fs::create_directory(pair);
  writeAll(pair + "/CTY.DAT", readAll(dir + "/CTY.DAT"));
  generatePair(pair, qsos);
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    fs::remove_all(pair + "/OUT");
    const Timing t = runIn(pair, {program, "--check", "LOGS", "OUT"}, "");
    if (t.status != 0) {
      std::fprintf(stderr, "the check of the pair of %d ended with %d\n", qsos, t.status);
      return false;
    }
    best = std::min(best, t.seconds);
  }
  fs::remove_all(pair + "/OUT");
  const Timing p = runIn(pair, {peak, pair + "/PEAK.OUT", program, "--check", "LOGS", "OUT"}, "");
  const double kib = p.status == 0 ? std::atof(readAll(pair + "/PEAK.OUT").c_str()) : -1;
  std::printf("two logs of %d QSOs with each other: %.3f s, peak %.0f B/QSO\n", qsos, best,
              kib * 1024 / (2.0 * qsos));
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: check_bench PROGRAM PEAK_MEMORY COUNTRY_FILE [STATIONS PAIRS]\n");
    return 2;
  }
  const std::string program = fs::absolute(argv[1]).string();
  const std::string peak = fs::absolute(argv[2]).string();
  const std::string country = readAll(argv[3]);
  if (country.empty()) {
    std::fprintf(stderr, "check_bench: no country file at %s\n", argv[3]);
    return 1;
  }
  const int stations = argc > 4 ? std::atoi(argv[4]) : 2000;
  const int pairs = argc > 5 ? std::atoi(argv[5]) : 505000;
  char pattern[] = "/tmp/quorvant-check-bench-XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  writeAll(dir + "/CTY.DAT", country);
  writeAll(dir + "/QUORVANT.INI", "mycall=QY2BB\r\ncategory=SINGLE-OP\r\n");
  generateContest(dir, qvbench::prefixesOfCountryFile(country), stations, pairs);
  std::size_t qsos = 0;
  {
    const std::string all = readAll(dir + "/ALL.CBR");
    for (std::size_t at = 0; (at = all.find("QSO: ", at)) != std::string::npos; ++at)
      ++qsos;
  }
  // Each thread count's checks in nine rounds, each round a station run over
  // every QSO as one log and then the check: the best and the median of
  // each, and their ratios.
  std::printf(
      "%zu QSOs in %d logs; the station run over all of them and the check, best and "
      "median of nine alternating runs:\n",
      qsos, stations);
  std::printf("%8s %11s %11s %11s %11s %9s %9s %11s\n", "threads", "station s", "median", "check s",
              "median", "ratio", "median", "peak B/QSO");
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  constexpr int kRounds = 9;
  for (const unsigned threads : {1u, 2u, 4u, cores}) {
    std::vector<double> stationRuns, checks;
    for (int round = 0; round < kRounds; ++round) {
      for (const char* name : {"QY2BB.sum", "QY2BB.cbr", "QY2BB.html"})
        fs::remove(dir + "/" + name);
      const Timing s = runIn(dir, {program, "ALL.CBR"}, "");
      fs::remove_all(dir + "/OUT");
      const Timing t = runIn(dir, {program, "--check", "LOGS", "OUT"}, std::to_string(threads));
      if (s.status != 0 || t.status != 0) {
        std::fprintf(stderr, "the station run ended with %d, the check with %d\n", s.status,
                     t.status);
        return 1;
      }
      stationRuns.push_back(s.seconds);
      checks.push_back(t.seconds);
    }
    std::sort(stationRuns.begin(), stationRuns.end());
    std::sort(checks.begin(), checks.end());
    fs::remove_all(dir + "/OUT");
    const Timing p = runIn(dir, {peak, dir + "/PEAK.OUT", program, "--check", "LOGS", "OUT"},
                           std::to_string(threads));
    const double kib = p.status == 0 ? std::atof(readAll(dir + "/PEAK.OUT").c_str()) : -1;
    const double station = stationRuns.front(), stationMedian = stationRuns[kRounds / 2];
    const double check = checks.front(), checkMedian = checks[kRounds / 2];
    std::printf("%8u %11.3f %11.3f %11.3f %11.3f %9.2f %9.2f %11.0f\n", threads, station,
                stationMedian, check, checkMedian, check / station, checkMedian / stationMedian,
                kib * 1024 / static_cast<double>(qsos));
    std::fflush(stdout);
  }
  for (const int qsos : {6000, 100000}) {
    if (!checkPair(dir, program, peak, qsos)) return 1;
  }
  if (std::getenv("QUORVANT_BENCH_KEEP") != nullptr) {
    std::printf("contest kept in %s\n", dir.c_str());
  } else {
    fs::remove_all(dir);
  }
  return 0;
}
