/*
 * Keeps one line file open across many appends; opening it again does nothing.
 */
#include "scoring/work_file.h"

namespace qv {

void openWorkFile(WorkFile& w) {
  LineFile& f = w.file;
  if (isOpen(f)) return;
  bindName(f, w.name);
  // Without a made file, the name alone decides what is opened.
  if (w.made.exists) expectFile(f, w.made);
  openAppend(f);
}

void appendWorkFileLine(WorkFile& w, std::string_view line) {
  writeTextFast(w.file, line);
  endLine(w.file);
}

void appendWorkFileLines(WorkFile& w, std::string_view lines) {
  writeText(w.file, lines);
}

void closeWorkFile(WorkFile& w) {
  closeKeptFile(w.file);
}

}  // namespace qv
