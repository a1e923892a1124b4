// What the benchmarks share: whole files read and written, and a program run
// in a folder with its output thrown away and its wall time taken.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qvbench {

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Timing {
  double seconds = 0;
  int status = -1;
};

// Starts `argv` in `dir` with its output thrown away; `threads`, when not
// empty, is the QUORVANT_THREADS it sees. Gives its process id.
inline pid_t startIn(const std::string& dir, std::vector<std::string> argv,
                     const std::string& threads = "") {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 0);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (!threads.empty()) ::setenv("QUORVANT_THREADS", threads.c_str(), 1);
    std::vector<char*> args;
    for (auto& a : argv)
      args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

// Runs `argv` in `dir` as startIn() does and takes its wall time.
inline Timing runIn(const std::string& dir, std::vector<std::string> argv,
                    const std::string& threads = "") {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = startIn(dir, std::move(argv), threads);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Timing t;
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
}

}  // namespace qvbench
