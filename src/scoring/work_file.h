// The work file "$": one fixed-column line per counted QSO, in the order
// counted (their columns in counted_qsos.h). The scoring pass opens it for
// appending at its first QSO of a band, appends each counted QSO's line as
// the judge gives it, and closes it at its end.
#pragma once

#include <string_view>

#include "base/line_file.h"
#include "base/path_name.h"
#include "base/short_text.h"

namespace qv {

struct WorkFile {
  PathName name;
  FileIdentity made;  // the file the run made by that name
  LineFile file;

  WorkFile(const FileSystem& fs, const PathName& workFileName) : name(workFileName), file(fs) {}
};

// Opens the work file for appending, unless it is open: by its name, which
// must still lead to the file the run made.
void openWorkFile(WorkFile& w);

// Appends one line to the open work file.
void appendWorkFileLine(WorkFile& w, std::string_view line);

// Appends whole lines to the open work file, each ended by CR LF.
void appendWorkFileLines(WorkFile& w, std::string_view lines);

// The end of the scoring pass: the work file is closed (it must still be there).
void closeWorkFile(WorkFile& w);

}  // namespace qv
