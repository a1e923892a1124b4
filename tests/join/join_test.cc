#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "base/command_line.h"
#include "base/file_names.h"
#include "base/line_file.h"
#include "fake_file_system.h"
#include "join/join.h"

namespace qv {
namespace {

// The bytes of common.log after the join of `logs` (name, bytes) named by
// `args`, in a folder in memory.
std::string joined(const std::vector<std::pair<std::string, std::string>>& logs,
                   std::vector<const char*> args) {
  qvtest::MemoryFiles files;
  const FileSystem fs = qvtest::memoryFileSystem(files);
  for (const auto& [name, bytes] : logs)
    files.put(name, bytes);
  args.insert(args.begin(), "quorvant");
  LineFile output(fs), input(fs);
  FileIdentity made;
  std::vector<JoinedLog> joinedLogs;
  joinLogs(commandLineOf(static_cast<int>(args.size()), args.data()), ShortText(), "common.log",
           output, input, made, joinedLogs);
  EXPECT_TRUE(made.exists);
  return files.files["common.log"].bytes;
}

TEST(JoinLogs, CopiesEveryLineWithCrLf) {
  const std::string line300(300, 'x');
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> logs;
    std::vector<const char*> args;
    std::string expected;
  } cases[] = {
      {"two logs", {{"A", "a1\r\na2\r\n"}, {"B", "b1\r\n"}}, {"A", "B"}, "a1\r\na2\r\nb1\r\n"},
      {"same log twice", {{"A", "a1\r\n"}}, {"A", "A"}, "a1\r\na1\r\n"},
      {"empty log", {{"A", ""}, {"B", "b\r\n"}}, {"A", "B"}, "\r\nb\r\n"},
      {"no final line end", {{"A", "a1\r\na2"}}, {"A"}, "a1\r\na2\r\n"},
      {"long line", {{"A", line300 + "\r\nnext"}}, {"A"}, std::string(255, 'x') + "\r\nnext\r\n"},
      {"Ctrl-Z",
       {{"A",
         "a1\r\na2\x1a"
         "a3\r\n"}},
       {"A"},
       "a1\r\na2\r\n"},
      {"Ctrl-Z first",
       {{"A",
         "\x1a"
         "a"}},
       {"A"},
       "\r\n"},
      {"line ends", {{"A", "cr\rlf\ncrlf\r\nend"}}, {"A"}, "cr\r\nlf\r\ncrlf\r\nend\r\n"},
      {"name in another case", {{"a.log", "x\n"}}, {"A.LOG"}, "x\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(joined(c.logs, c.args), c.expected) << c.what;
  // A log larger than the read buffer, its line ends mixed and a long line
  // among lines as they are joined: every line as it is read.
  std::string log, expected;
  for (int i = 0; i < 20000; ++i) {
    std::string line(i == 7777 ? 70000 : 1, i == 7777 ? 'y' : 'L');
    if (i != 7777) line += std::to_string(i);
    log.append(line).append(i % 3 == 0 ? "\n" : i % 7 == 0 ? "\r" : "\r\n");
    expected.append(line, 0, 255).append("\r\n");
  }
  EXPECT_EQ(joined({{"A", log}}, {"A"}), expected) << "a large log";
}

// An export's QSOs numbered as the file holds them: the joined ones and
// those not joined, whose runs give each joined QSO its number in the file.
TEST(JoinLogs, QsosOfAFileNumberedAsItHoldsThem) {
  qvtest::MemoryFiles files;
  const FileSystem fs = qvtest::memoryFileSystem(files);
  const std::string call = "<CALL:2>A1";
  files.put("A.ADI", call + "<BAND:2>2m<EOR>" + call + "<BAND:4>160m<EOR>" + call +
                         "<BAND:3>12m<EOR><BAND:4>160m<EOR>" + call + "<BAND:3>80m<EOR>" + call +
                         "<BAND:2>6m<EOR>");
  files.put("B.CBR", "START-OF-LOG: 3.0\r\nQSO: 1830 PH 2026-12-19 1800 QY2BB 1 A1 2\r\n");
  const char* args[] = {"quorvant", "A.ADI", "B.CBR"};
  LineFile output(fs), input(fs);
  FileIdentity made;
  std::vector<JoinedLog> logs;
  joinLogs(commandLineOf(3, args), ShortText(), "common.log", output, input, made, logs);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].form, LogForm::Adif);
  EXPECT_EQ(logs[0].qsos, 6u);
  EXPECT_EQ(logs[0].lines, 2u);
  EXPECT_EQ(logs[0].notJoined, 4u);
  EXPECT_EQ(logs[0].firstNotJoined, 1u);
  EXPECT_EQ(qsoNumberOf(logs[0], 1), 2u);
  EXPECT_EQ(qsoNumberOf(logs[0], 2), 5u);
  EXPECT_EQ(logs[1].form, LogForm::Cabrillo);
  EXPECT_EQ(logs[1].notJoined, 0u);
  EXPECT_EQ(qsoNumberOf(logs[1], 1), 1u);
  // Both in the forms' mask, as no log is a DOS logger's: the callsign in
  // columns 29-40, the received number right-aligned in 45-48.
  const std::string blanks(25, ' ');
  EXPECT_EQ(files.files["common.log"].bytes,
            "160" + blanks + "A1          \r\n" + " 80" + blanks + "A1          \r\n" +
                "160SSB 19-Dec-26 18:00    1 A1" + std::string(17, ' ') + "2\r\n");
}

// An export read on several threads, in parts cut at its <EOR>s, is joined
// as on one: the same lines and the same numbers, whatever falls on a cut
// (an "<EOR>" inside a field's data, a field longer than a part, a header
// holding one, the station named late, QSOs not joined, fields cut short).
TEST(JoinLogs, AnExportReadOnThreadsIsJoinedAsOnOne) {
  const auto join = [](const std::string& bytes, unsigned threads, std::vector<JoinedLog>& logs) {
    qvtest::MemoryFiles files;
    const FileSystem fs = qvtest::memoryFileSystem(files);
    files.put("A.ADI", bytes);
    const char* args[] = {"quorvant", "A.ADI"};
    LineFile output(fs), input(fs);
    FileIdentity made;
    joinLogs(commandLineOf(2, args), ShortText(), "common.log", output, input, made, logs, false,
             threads);
    return files.files["common.log"].bytes;
  };
  const auto field = [](const std::string& name, const std::string& data) {
    return "<" + name + ":" + std::to_string(data.size()) + ">" + data;
  };
  // Each seed sets one kind of trap for the cuts, in a few QSOs: data with
  // "<EOR>" before any field of the QSO (what follows it looks like a QSO of
  // its own), in the middle of one, data that is just "<EOR>", and a field
  // longer than a part.
  for (std::uint32_t seed = 0; seed < 4; ++seed) {
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    std::string log = seed == 2 ? "" : "Exported <EOR> by hand\r\n<EOH>\r\n";
    for (int i = 0; log.size() < (3u << 20); ++i) {
      const bool trap = chance(3);
      if (trap && seed == 0) log += field("COMMENT", "a<EOR><CALL:4>QZ9Z<BAND:4>160M<EOR>");
      log += field("CALL", chance(1) ? std::string(20, 'C') : "QY" + std::to_string(i % 97) + "AB");
      log += field("BAND", chance(5) ? "2m" : chance(50) ? "160m" : "80M");
      log += field("QSO_DATE", "20261219") + field("TIME_ON", "18" + std::to_string(10 + i % 50));
      if (trap && seed == 1) log += field("COMMENT", "x<EOR><CALL:3>Q1Z<eor>");
      if (trap && seed == 2) log += field("COMMENT", "<EOR>");
      if (seed == 3 && i % 1500 == 700) {
        std::string notes;
        while (notes.size() < 100000)
          notes += "<EOR>" + std::to_string(notes.size());
        log += field("NOTES", notes);
      }
      if (i == 3000) log += field("STATION_CALLSIGN", "qy2bb");
      log += field("SRX_STRING", std::to_string(i % 999) + " DL") +
             (chance(50) ? "<EOR>\r\n" : "<eor>");
    }
    std::vector<JoinedLog> one, many;
    const std::string alone = join(log, 1, one);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_GT(one[0].notJoined, 0u);
    EXPECT_GT(one[0].cut, 0u);
    EXPECT_EQ(one[0].station, "QY2BB");
    for (const unsigned threads : {2u, 3u, 8u}) {
      const std::string shared = join(log, threads, many);
      ASSERT_EQ(many.size(), 1u);
      EXPECT_TRUE(shared == alone) << "seed " << seed << ", " << threads << " threads";
      const JoinedLog &a = one[0], &b = many[0];
      EXPECT_EQ(std::tie(a.lines, a.qsos, a.notJoined, a.firstNotJoined, a.cut, a.firstCut,
                         a.namesStation, a.station, a.anyQsoLine),
                std::tie(b.lines, b.qsos, b.notJoined, b.firstNotJoined, b.cut, b.firstCut,
                         b.namesStation, b.station, b.anyQsoLine))
          << "seed " << seed << ", " << threads << " threads";
      ASSERT_EQ(a.gaps.size(), b.gaps.size());
      for (std::size_t g = 0; g < a.gaps.size(); ++g)
        EXPECT_EQ(std::tie(a.gaps[g].joinedBefore, a.gaps[g].count),
                  std::tie(b.gaps[g].joinedBefore, b.gaps[g].count));
    }
  }
}

}  // namespace
}  // namespace qv
