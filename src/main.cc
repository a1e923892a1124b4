#include "base/system.h"
#include "run/run.h"

int main(int argc, char** argv) {
  // The words as the system hands them over, in UTF-8 on every platform.
  const qv::sys::ProgramArguments args = qv::sys::programArguments(argc, argv);
  return qv::runProgram(static_cast<int>(args.argv.size()), args.argv.data());
}
