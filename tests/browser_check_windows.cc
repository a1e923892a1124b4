#include "browser_check.h"

namespace qvtest {

// The browser checks run where the tests run the browser through a POSIX
// shell.
std::string headlessBrowser() {
  return "";
}

std::string phoneAndPrintProblems(const std::string&) {
  return "skip: the browser checks run on Linux";
}

}  // namespace qvtest
