// The work file's questions answered the plain way: the whole file read again
// from its first line, its fixed columns compared. The program's index must
// give the same answers.
#pragma once

#include <cstdint>

#include "base/short_text.h"
#include "scoring/work_file.h"

namespace qvtest {

// What the lines of `w` say, read back from its file (whose buffer is written
// out first).
qv::WorkFileMatch rescanWorkFile(qv::WorkFile& w, const qv::ShortText& repeatKey,
                                 const qv::ShortText& regionKey, std::int32_t now);

}  // namespace qvtest
