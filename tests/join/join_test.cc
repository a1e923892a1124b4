#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace qv
