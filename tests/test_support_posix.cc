// The helpers that start processes and make folders, on a POSIX system.
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "test_support.h"

namespace qvtest {

namespace fs = std::filesystem;

namespace {

// In a child: standard output and error go to these files.
void sendOutputsTo(const std::string& outPath, const std::string& errPath) {
  // Both files are opened after the fork, so the redirection touches the child's descriptors only
  // and the parent's streams stay as they were.
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::close(out);
  ::close(err);
}

}  // namespace

std::string hostPath(const std::string& path) {
  return path;
}

// Changes this process's own environment, which children forked later inherit; nothing puts the
// old value back.
void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string. An
  // empty TMPDIR counts as unset.
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quorvant-test-XXXXXX";
  const char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path = made;
}

void makeLink(const std::string& target, const std::string& path) {
  if (::symlink(target.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot link " + path);
}

RunResult runQuorvant(const std::string& dir, const std::vector<std::string>& args,
                      const RunOptions& options) {
  TempDir capture;
  const std::string outPath = capture.file("out"), errPath = capture.file("err");
  int terminal = -1, terminalSide = -1;
  // Opened before the fork so that parent and child each hold both ends; each then closes what it
  // does not need.
  if (options.onTerminal && ::openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    sendOutputsTo(outPath, errPath);
    // Comes after sendOutputsTo, so the terminal replaces the error file, which stays empty; the
    // console text is then what the parent reads from the terminal.
    if (options.onTerminal) ::dup2(terminalSide, 2);
    if (options.onTerminal) {
      ::close(terminalSide);
      ::close(terminal);
      if (options.unsetTerm) {
        ::unsetenv("TERM");
      } else {
        ::setenv("TERM", options.term.c_str(), 1);
      }
    }
    if (options.closeOutput) {
      ::close(1);
      ::close(2);
    }
    // With closeOutput and descriptor 0 open, this open gets descriptor 1, the lowest free one;
    // closing it after the dup2 leaves standard output closed again.
    const int devnull = ::open("/dev/null", O_RDONLY);
    ::dup2(devnull, 0);
    ::close(devnull);
    if (options.closeInput) ::close(0);
    // _exit skips the exit handlers and stdio buffers copied from the test process. 126 means the
    // folder could not be entered, 127 that execv failed.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (options.unsetPath) {
      ::unsetenv("PATH");
    } else {
      ::setenv("PATH", options.path.c_str(), 1);
    }
    // Runs after the redirections and the chdir, so a lowered limit or a dropped user cannot make
    // those steps fail.
    if (options.beforeExec) options.beforeExec();
    // argv holds bare pointers into binary, launcher and copies, so these strings must stay alive
    // and unchanged until execv.
    std::vector<char*> argv;
    std::string binary = options.binary.empty() ? std::string(QUORVANT_BINARY) : options.binary;
    std::string launcher = options.launcher;
    if (!launcher.empty()) argv.push_back(launcher.data());
    argv.push_back(binary.data());
    std::vector<std::string> copies(args);
    for (auto& a : copies)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(launcher.empty() ? binary.c_str() : launcher.c_str(), argv.data());
    ::_exit(127);
  }
  // The terminal is drained before the wait, since a program that fills its buffer would block.
  // The parent must close its copy of terminalSide first, or the read would never fail.
  std::string onScreen;
  if (options.onTerminal) {
    // What reaches the terminal, until the program is gone and the read fails.
    ::close(terminalSide);
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(terminal, chunk, sizeof chunk);
      if (n <= 0) break;
      onScreen.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(terminal);
  }
  // The child has not been reaped yet, so its process id cannot pass to another process during the
  // callback.
  if (options.whileRunning) options.whileRunning(pid);
  int status = 0;
  struct rusage usage = {};
  ::wait4(pid, &status, 0, &usage);
  RunResult r;
  r.peakKb = usage.ru_maxrss;
  // Exit statuses end at 255, so 1000 and up is free for signals: SIGINT, number 2, gives 1002.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  r.out = readFile(outPath);
  r.console = options.onTerminal ? onScreen : readFile(errPath);
  return r;
}

RunResult runInChild(const std::string& dir, const std::function<int()>& body) {
  TempDir capture;
  const std::string outPath = capture.file("out"), errPath = capture.file("err");
  // Text still buffered here would be copied by the fork and written a second time, into the
  // capture file.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    sendOutputsTo(outPath, errPath);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    int code = 125;
    try {
      code = body();
    } catch (...) {
      // An exception must not unwind into the child's copy of the test runner, so it ends as exit
      // code 124.
      code = 124;
    }
    // _exit does not flush stdio, so text held in the stdout buffer would be lost without this.
    std::fflush(stdout);
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  RunResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  r.out = readFile(outPath);
  r.console = readFile(errPath);
  return r;
}

std::string programCopyFor(const TempDir& dir) {
  const std::string copy = dir.file("quorvant");
  fs::copy_file(QUORVANT_BINARY, copy, fs::copy_options::overwrite_existing);
  // mkdtemp makes the folder with mode 0700, which would keep another user from reaching the copy.
  fs::permissions(dir.path, fs::perms(0755));
  fs::permissions(copy, fs::perms(0755));
  return copy;
}

void dropRootPrivileges() {
  if (::geteuid() != 0) return;
  const gid_t nogroup = 65534;
  ::setgroups(1, &nogroup);
  // The groups and the group id go first, because after setuid the process no longer has the right
  // to change them.
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(125);
}

std::string whyAnotherUserCannotReach(const std::string& dir) {
  // Dropping root cannot be undone, so the check is made in a child and only its exit status comes
  // back.
  const pid_t pid = ::fork();
  if (pid == 0) {
    dropRootPrivileges();
    // The folders above it; its own mode is the test's to set.
    const std::string parent = dir.substr(0, dir.find_last_of('/') + 1);
    ::_exit(::access(parent.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return "no process could be started";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return "the user nobody cannot reach " + dir + " (a folder above it is private)";
}

double interruptOnceThere(int pid, const std::string& file) {
  // Waits at least 4 seconds (20000 times 200 microseconds) for the file; the signal is sent even
  // if it never appears.
  for (int i = 0; i < 20000 && !fileExists(file); ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto sent = std::chrono::steady_clock::now();
  ::kill(pid, SIGINT);
  double waited = 0;
  for (;;) {
    siginfo_t info = {};
    // WNOWAIT leaves the ended child waitable, so the wait4 in runQuorvant still gets its status
    // and usage. While the child runs, WNOHANG returns 0 and si_pid stays at zero.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != 0)
      break;
    waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    if (waited > 10) {
      ::kill(pid, SIGKILL);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return waited;
}

}  // namespace qvtest
