// A page as a person meets it, checked in the headless browser the tests
// use: on a phone (a window 390 pixels wide: no sideways scroll, every text
// of a chart 9 pixels high at least) and printed (A4, every column heading
// of every table on paper). POSIX only: the browser runs through the shell.
#pragma once

#include <string>

namespace qvtest {

// The headless browser's command, empty when there is none.
std::string headlessBrowser();

// What the checks found of the page file `path` (its folder gets their
// files): empty when all is well, else what is wrong; "skip: ..." when a
// tool is missing (the print check needs poppler-utils' pdftotext).
std::string phoneAndPrintProblems(const std::string& path);

}  // namespace qvtest
