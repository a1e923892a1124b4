// The committee's check on contests made at random, each a few logs of
// QSOs that pair, bust, miss or stray: on one thread and on three the same
// files; every log's verdicts add up to its QSOs; every pair is a pair both
// ways, its minutes apart within the window and of the same sign turned; a
// NIL's near miss is a QSO of the other station with it outside the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/stops.h"
#include "check/check.h"
#include "check/csv_fields.h"
#include "test_support.h"

namespace qvtest {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A contest of `logs` stations QQ0A, QQ1A, ... with QSOs among them.
void makeContest(const std::string& dir, std::mt19937& random, int logs) {
  std::filesystem::create_directory(dir + "/LOGS");
  std::vector<std::string> texts(static_cast<std::size_t>(logs));
  const auto call = [](int s) { return "QQ" + std::to_string(s) + "A"; };
  for (int i = 0; i < 60; ++i) {
    const int a = static_cast<int>(random() % logs);
    const int b = static_cast<int>(random() % logs);
    const int minute = static_cast<int>(random() % 120);
    const int noise = static_cast<int>(random() % 10);
    const auto line = [&](int own, int m, const std::string& worked, int received) {
      char text[128];
      std::snprintf(text, sizeof text, "QSO: %s PH 2026-12-19 %02d%02d %s 59 %d AA %s 59 %d AA\r\n",
                    random() % 4 == 0 ? "3550" : "1830", 17 + m / 60, m % 60, call(own).c_str(), i,
                    worked.c_str(), received);
      return std::string(text);
    };
    std::string worked = call(b);
    if (noise == 0) worked[2] = 'X';  // busted
    if (noise == 1) worked += "Z";    // busted by one more character
    texts[static_cast<std::size_t>(a)] += line(a, minute, worked, noise == 2 ? i + 1 : i);
    if (noise == 3) continue;  // not in the other log
    const int skew = static_cast<int>(random() % 9) - 4;
    texts[static_cast<std::size_t>(b)] += line(b, std::clamp(minute + skew, 0, 119), call(a), i);
  }
  for (int s = 0; s < logs; ++s)
    writeFile(
        dir + "/LOGS/" + std::to_string(s) + ".cbr",
        "START-OF-LOG: 3.0\r\nCALLSIGN: " + call(s) + "\r\n" + texts[static_cast<std::size_t>(s)]);
  writeFile(dir + "/CTY.DAT", std::string(69, ' ') + "QQ:\r\n    QQ;\r\n");
}

std::string checked(const std::string& dir, const std::string& out, unsigned threads) {
  qv::CheckArgs args;
  args.logs = qv::PathName(dir + "/LOGS");
  args.out = qv::PathName(dir + "/" + out);
  qv::CheckMade made;
  qv::runCheck(qv::systemFileSystem(), args, qv::PathName(dir + "/CTY.DAT"), threads, made);
  return readFile(dir + "/" + out + "/results.csv") + readFile(dir + "/" + out + "/qsos.csv");
}

TEST(CheckProperties, PairsBothWaysAndTheSameFilesOnAnyThreads) {
  std::mt19937 random(7);
  for (int contest = 0; contest < 40; ++contest) {
    TempDir dir;
    const int logs = 2 + contest % 5;
    makeContest(dir.path, random, logs);
    const std::string one = checked(dir.path, "OUT1", 1);
    ASSERT_EQ(checked(dir.path, "OUT3", 3), one) << contest;
    const std::vector<std::string> lines = linesOf(one);
    // The results of each log, then the QSOs.
    std::size_t at = 1;
    for (; at < lines.size() && !lines[at].starts_with("call,qso,"); ++at) {
      const std::vector<std::string> f = csvFields(lines[at]);
      ASSERT_EQ(f.size(), 14u) << lines[at];
      long verdicts = 0;
      for (std::size_t i = 7; i < 14; ++i)
        verdicts += std::stol(f[i]);
      EXPECT_EQ(verdicts, std::stol(f[3])) << lines[at];
    }
    ASSERT_EQ(at, static_cast<std::size_t>(logs) + 1);
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> qsos;
    for (std::size_t i = at + 1; i < lines.size(); ++i) {
      const std::vector<std::string> f = csvFields(lines[i]);
      ASSERT_EQ(f.size(), 14u) << lines[i];
      qsos[{f[0], f[1]}] = f;
    }
    for (const auto& [key, f] : qsos) {
      const std::string& verdict = f[7];
      if (f[8].empty()) {
        EXPECT_TRUE(verdict == "NIL" || verdict == "UNIQUE" || verdict == "NO-LOG") << verdict;
        continue;
      }
      const auto partner = qsos.find({f[8], f[9]});
      ASSERT_NE(partner, qsos.end()) << f[8] << " " << f[9];
      const std::vector<std::string>& p = partner->second;
      if (verdict == "NIL") {
        // A near miss: the other station's QSO with this one that no pair
        // took, outside the window; not always the other way round.
        EXPECT_EQ(f[11], "OUTSIDE-WINDOW");
        EXPECT_EQ(p[0], f[6]);
        EXPECT_EQ(p[6], key.first);
        EXPECT_EQ(p[7], "NIL");
        EXPECT_GT(std::labs(std::stol(f[10])), 5);
        continue;
      }
      EXPECT_EQ(p[8], key.first);
      EXPECT_EQ(p[9], key.second);
      EXPECT_EQ(std::stol(p[10]), -std::stol(f[10]));
      EXPECT_LE(std::labs(std::stol(f[10])), 5);
      if (verdict == "BUSTED-CALL") {
        EXPECT_EQ(p[7], "PARTNER-BUSTED");
      } else if (verdict == "PARTNER-BUSTED") {
        EXPECT_EQ(p[7], "BUSTED-CALL");
      } else {
        EXPECT_TRUE(p[7] == "OK" || p[7] == "BUSTED-EXCHANGE") << p[7];
      }
      // A removed QSO earns nothing once checked.
      if (verdict != "OK") {
        EXPECT_EQ(f[13], "0") << verdict;
      }
    }
  }
}

}  // namespace
}  // namespace qvtest
