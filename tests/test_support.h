// Helpers shared by the tests: a scoped temporary folder, files with exact
// bytes, and the built program run in a folder of its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qvtest {

// A fresh folder under /tmp, removed with everything in it at the end.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
  std::string file(const std::string& name) const { return path + "/" + name; }
};

// Makes `dir` the current folder for the life of the object.
struct InDir {
  explicit InDir(const std::string& dir);
  ~InDir();
  std::string previous;
};

void writeFile(const std::string& path, const std::string& bytes);
// Makes `path` a symbolic link to `target`.
void makeLink(const std::string& target, const std::string& path);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> listDir(const std::string& dir);
// Where two texts first differ, for the message of a failed comparison of
// large ones: the number of the first line that differs and that line of
// each (empty when they are equal).
std::string firstDifference(const std::string& a, const std::string& b);

struct RunResult {
  int exitCode = -1;
  std::string out;      // standard output
  std::string console;  // standard error: the console
  long peakKb = 0;      // the program's peak resident memory
};

struct RunOptions {
  // The PATH the program sees; unset when `unsetPath`.
  std::string path = "/usr/bin:/bin";
  bool unsetPath = false;
  // Run just before the program starts, in the child (limits, users, fds).
  std::function<void()> beforeExec;
  // Run in the test while the program runs, with the program's process id.
  std::function<void(int pid)> whileRunning;
  // Leave standard output and standard error closed.
  bool closeOutput = false;
  // Leave standard input closed.
  bool closeInput = false;
  // Standard error on a terminal (a pseudo-terminal) with TERM set to this,
  // or TERM unset when `unsetTerm`; standard error is a file otherwise.
  bool onTerminal = false;
  std::string term;
  bool unsetTerm = false;
  // Another copy of the program to run; empty for the built one.
  std::string binary;
  // A program that runs it (an emulator), given the program as its first word.
  std::string launcher;
};

// A copy of the built program in a folder that every user may read and run,
// for runs as another user.
std::string programCopyFor(const TempDir& dir);

// Becomes the unprivileged user "nobody" when running as root (in the child).
void dropRootPrivileges();

// Why a run as that user could not reach the folder `dir`, whatever its own
// mode (a folder above it that the user may not pass through, as a TMPDIR
// inside a private folder); empty when it can.
std::string whyAnotherUserCannotReach(const std::string& dir);

// For RunOptions::whileRunning: once `file` exists and 100 ms more have
// passed, sends SIGINT to `pid` and waits for it to end; one that has not
// ended ten seconds on is killed. Gives the seconds it took (POSIX only).
double interruptOnceThere(int pid, const std::string& file);

// Runs the built program in `dir` with `args`.
RunResult runQuorvant(const std::string& dir, const std::vector<std::string>& args,
                      const RunOptions& options = {});

// Runs `body` in a child process whose current folder is `dir`, with standard
// output and error captured (an in-process run of the program's code that
// needs the folder of its files); the exit code is what `body` returns.
RunResult runInChild(const std::string& dir, const std::function<int()>& body);

// The text with CR LF line ends, from lines given with "\n".
std::string crlf(const std::string& text);

// A path of the build machine as the tests' system sees it (Wine shows the
// build machine's files on drive Z:); the path itself elsewhere.
std::string hostPath(const std::string& path);

// Sets the environment entry `name` to `value`, or removes it for nothing.
void setEnvironment(const std::string& name, const std::optional<std::string>& value);

// A PATH value of `dirs`, separated as the system separates them.
std::string pathList(const std::vector<std::string>& dirs);

// A test that needs what only a POSIX system offers (file-size and memory
// limits, signals sent with kill, FIFOs, an unprivileged user, links, a
// pseudo-terminal) is defined on it alone; elsewhere it skips, saying why.
#define QV_SKIPPED_TEST(suite, name, reason) \
  TEST(suite, name) {                        \
    GTEST_SKIP() << (reason);                \
  }

// The real country file in the repository, and the source folder.
std::string realCountryFile();
std::string sourceDir();

}  // namespace qvtest
