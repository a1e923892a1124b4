/*
 * Joins small logs in a temporary folder and compares the bytes of the common.log that results.
 * joined() writes the logs, calls joinLogs() in a child process inside that folder and reads the
 * file back after the child has ended. The child's exit code tells whether the file identity
 * joinLogs() handed back is that of common.log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/file_names.h"
#include "base/line_file.h"
#include "run/run.h"
#include "test_support.h"

namespace qv {
namespace {

// The bytes of common.log after the join of `logs` (name, bytes) named by `args`.
std::string joined(const std::vector<std::pair<std::string, std::string>>& logs,
                   std::vector<const char*> args) {
  qvtest::TempDir dir;
  for (const auto& [name, bytes] : logs)
    qvtest::writeFile(dir.file(name), bytes);
  args.insert(args.begin(), "quorvant");
  // The join writes common.log in the current folder: it runs in a child there.
  const qvtest::RunResult r = qvtest::runInChild(dir.path, [&] {
    LineFile output, input;
    FileIdentity made;
    // Hides the parameter of the same name: this list is an argument of joinLogs(), not the logs
    // written above.
    std::vector<JoinedLog> logs;
    joinLogs(commandLineOf(static_cast<int>(args.size()), args.data()), ShortText(), output, input,
             made, logs);
    // identityOf() runs inside the left side of &&, so error is read only after that call; an
    // error there gives exit code 1 as well.
    std::uint16_t error = 0;
    return sameFile(made, identityOf(systemFileSystem(), "common.log", error)) && error == 0 ? 0
                                                                                             : 1;
  });
  EXPECT_EQ(r.exitCode, 0) << "the join made another file";
  return qvtest::readFile(dir.file("common.log"));
}

TEST(JoinLogs, CopiesEveryLineWithCrLf) {
  // Longer than the 255 characters kept of a line: the other 45 are dropped and do not become a
  // line of their own.
  const std::string line300(300, 'x');
  // An empty log still adds one empty line. Ctrl-Z ends its log, so a3 is lost, and as the first
  // byte it makes the log an empty one. The literals are split after \x1a because the a that
  // follows would be taken as another hex digit.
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
}

}  // namespace
}  // namespace qv
