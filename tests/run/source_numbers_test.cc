// The run-time error message names the source file of the call that failed
// by its number: every source of the program has one of its own, and the
// first ones keep the numbers they were given.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "built_sources.h"
#include "run/run.h"

namespace qv {
namespace {

TEST(SourceNumbers, EverySourceHasOneOfItsOwn) {
  std::set<std::uint16_t> numbers;
  for (const std::string_view name : kBuiltSources) {
    const std::uint16_t number = runSourceNumber(name);
    EXPECT_NE(number, 0) << name;
    EXPECT_TRUE(numbers.insert(number).second) << name << " shares " << number;
    // A path names its file.
    EXPECT_EQ(runSourceNumber("/some/folder/" + std::string(name)), number) << name;
  }
  EXPECT_GE(numbers.size(), 25u);
  EXPECT_EQ(runSourceNumber("line_file.cc"), 1);
  EXPECT_EQ(runSourceNumber("run.cc"), 2);
  EXPECT_EQ(runSourceNumber("main.cc"), 11);
  EXPECT_EQ(runSourceNumber("no_such_source.cc"), 0);
}

}  // namespace
}  // namespace qv
