// The work file's questions answered the plain way: the whole file read again
// from its first line, its fixed columns compared. The program's index must
// give the same answers.
#pragma once

#include <cstdint>

#include "base/short_text.h"
#include "scoring/work_file.h"

namespace qvtest {

qv::WorkFileMatch rescanWorkFile(const qv::ShortText& repeatKey, const qv::ShortText& regionKey,
                                 std::int32_t now);

}  // namespace qvtest
