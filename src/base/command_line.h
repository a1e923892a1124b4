// The words of the command line, as the shell hands them over.
#pragma once

#include <string_view>

namespace qv {

void setCommandLine(int argc, const char* const* argv);
// Number of words after the program's name.
int argCount();
// The n-th word from 1, whole; an empty text beyond argCount().
std::string_view argWord(int n);

}  // namespace qv
