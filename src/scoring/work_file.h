// The work file "$": one fixed-column line per counted QSO, in the order
// counted. Each line is written as it is counted; the questions the judge asks
// of the file are answered from an index of its lines, each keyed exactly as
// reading the line back would give it (at most 255 characters, fixed columns).
//
// Columns: 1-3 band code, 4-5 mode, 6-17 callsign, 18 period, 19-20 received
// code, 21-24 country prefix, 25-39 date and time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/line_file.h"
#include "base/path_name.h"
#include "base/short_text.h"

namespace qv {

struct WorkFileMatch {
  // A line with the same columns 1-18 less than 30 minutes away.
  bool repeatWithin30Min = false;
  // A line with the same columns 1-5 and 18-24.
  bool regionWorked = false;
};

struct WorkFile;

// The index of the lines written so far.
struct WorkFileIndex;

// The work file of a scoring pass: opened for appending at its first use and
// kept open through the pass.
struct WorkFile {
  PathName name;
  FileIdentity made;  // the file the run made by that name
  LineFile file;
  std::unique_ptr<WorkFileIndex> index;

  WorkFile(const FileSystem& fs, const PathName& workFileName);
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  ~WorkFile();
};

// What the lines of the work file say about a QSO whose columns 1-18 would be
// `repeatKey` and whose columns 1-5 and 18-24 would be `regionKey`.
WorkFileMatch scanWorkFile(WorkFile& w, const ShortText& repeatKey, const ShortText& regionKey,
                           std::int32_t now);

// Appends one line to the work file. The index grows with it, and throws
// std::bad_alloc when it finds no memory.
void appendWorkFileLine(WorkFile& w, const ShortText& line);

// The end of the scoring pass: the work file is closed (it must still be there).
void closeWorkFile(WorkFile& w);

}  // namespace qv
