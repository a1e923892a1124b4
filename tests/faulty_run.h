// The program's own code run in a child process on a file system with
// faults, as the tests of full disks and vanishing files need it.
#pragma once

#include <string>
#include <vector>

#include "fake_file_system.h"
#include "run/run.h"
#include "test_support.h"

namespace qvtest {

// The program run in `dir` on `words` (its name not among them), its file
// system `faults`'s, its console plain; `threads` for the committee's check.
inline RunResult runWithFaults(const std::string& dir, Faults& faults,
                               const std::vector<std::string>& words, unsigned threads = 0) {
  return runInChild(dir, [&] {
    const qv::FileSystem fs = faultyFileSystem(faults);
    qv::RunSetup setup;
    setup.console = qv::ConsoleKind::Plain;
    setup.files = &fs;
    setup.threads = threads;
    std::vector<const char*> argv = {"quorvant"};
    for (const std::string& w : words)
      argv.push_back(w.c_str());
    return qv::runProgram(static_cast<int>(argv.size()), argv.data(), setup);
  });
}

}  // namespace qvtest
