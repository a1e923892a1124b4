// The run-time error message names the source file of the call that failed
// by its number: every source outside the platform layer that calls what can
// stop the run has one (the layer's own functions stop at their caller's
// place; the headers outside it only declare such functions).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "run/run.h"
#include "test_support.h"

namespace qv {
namespace {

TEST(SourceNumbers, EverySourceThatCanStopTheRunHasOne) {
  const std::regex stops(
      "\\b(openRead|openWrite|createNew|openAppend|closeFile|readLine|atEnd|writeText|"
      "writeTextFast|endLine|eraseFile|writeLine|closeKeptFile|forEachLine|stopWithError|"
      "checkFolderRead|stopForWantOfMemory|lookupCountry|readSettings)\\(");
  namespace fs = std::filesystem;
  int sources = 0;
  for (const auto& entry : fs::recursive_directory_iterator(qvtest::sourceDir() + "/src")) {
    const fs::path path = entry.path();
    if (!entry.is_regular_file() || path.parent_path().filename() == "base") continue;
    if (path.extension() != ".cc") continue;
    if (!std::regex_search(qvtest::readFile(path.string()), stops)) continue;
    ++sources;
    EXPECT_NE(runSourceNumber(path.filename().string()), 0) << path;
    EXPECT_EQ(runSourceNumber(path.string()), runSourceNumber(path.filename().string())) << path;
  }
  EXPECT_GE(sources, 7);  // the readers, the reports, the work file, the run and main
  EXPECT_EQ(runSourceNumber("no_such_source.cc"), 0);
}

}  // namespace
}  // namespace qv
