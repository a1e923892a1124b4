// The results page of the committee's check, OUT/index.html: a page a
// committee can publish as it is, self-contained as a station's page, whose
// only links lead to OUT's own files.
#pragma once

#include <string>

#include "check/cross_check.h"

namespace qv {

// The page: the window and the totals (table `totals`), the ranking by
// category and checked score with each station's page and report linked
// (`ranking`, check logs apart), the clock offsets (`clocks`) and the calls
// without a log found in three logs or more (`nolog`).
std::string indexPage(const Contest& c, int window);

// `name` as a relative link: each byte but letters, digits and "-._~/" as
// %XX, so that no name is read as more than a path.
std::string linkOf(std::string_view name);

}  // namespace qv
