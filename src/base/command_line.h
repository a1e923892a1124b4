// The words of the command line, as the shell hands them over.
#pragma once

#include "base/path_name.h"

namespace qv {

void setCommandLine(int argc, const char* const* argv);
// Number of words after the program's name.
int argCount();
// The n-th word from 1; an empty text beyond argCount().
PathName argWord(int n);

}  // namespace qv
