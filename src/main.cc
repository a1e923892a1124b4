#include <new>

#include "base/reserve.h"
#include "base/system.h"
#include "run/run.h"

int main(int argc, char** argv) {
  qv::sys::growHeapsInLargeSteps();
  if (!qv::takeStopReserve() || !qv::sys::holdStackRoom())
    return qv::stopForWantOfMemory(__FILE__, __LINE__);
  try {
    // The words as the system hands them over, in UTF-8 on every platform.
    const qv::sys::ProgramArguments args = qv::sys::programArguments(argc, argv);
    qv::RunSetup setup;
    setup.endsProcess = true;
    return qv::runProgram(static_cast<int>(args.argv.size()), args.argv.data(), setup);
  } catch (const std::bad_alloc&) {
    // No memory even for the copy of the command line.
    return qv::stopForWantOfMemory(__FILE__, __LINE__);
  }
}
