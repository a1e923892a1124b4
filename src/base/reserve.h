// Memory kept back from the start of the program for the way out: when the
// program's own tables find no more memory, the reserve is given back, so that
// the run still has room to stop in order (its error stop, the erasing of its
// work files) instead of being ended by the C++ run-time.
#pragma once

namespace qv {

// Takes the reserve and lets the first allocation that fails give it back
// and try again; a second failure throws std::bad_alloc. False when not even
// the reserve could be had: the program has no room to run.
bool takeStopReserve();

}  // namespace qv
