#include "base/file_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace qv {
namespace {

using qvtest::TempDir;

TEST(FindAlongPath, CurrentDirectoryFirstThenEachElement) {
  TempDir dir;
  ::mkdir(dir.file("a").c_str(), 0755);
  ::mkdir(dir.file("b").c_str(), 0755);
  ::mkdir(dir.file("b/LOG.TXT").c_str(), 0755);  // a directory does not count
  ::mkdir(dir.file("c").c_str(), 0755);
  qvtest::writeFile(dir.file("c/LOG.TXT"), "x");
  qvtest::InDir in(dir.path);
  EXPECT_EQ(findAlongPath("LOG.TXT", "a:b:c").view(), "c/LOG.TXT");
  EXPECT_EQ(findAlongPath("LOG.TXT", "a:b:c/").view(), "c/LOG.TXT");
  EXPECT_EQ(findAlongPath("log.txt", "a:c").view(), "c/log.txt");  // found as built
  EXPECT_EQ(findAlongPath("LOG.TXT", "a:b").view(), "");
  EXPECT_EQ(findAlongPath("LOG.TXT", "").view(), "");
  qvtest::writeFile(dir.file("LOG.TXT"), "here");
  EXPECT_EQ(findAlongPath("LOG.TXT", "c").view(), "LOG.TXT");
  ::unlink(dir.file("LOG.TXT").c_str());
  ASSERT_EQ(::chdir("c"), 0);
  EXPECT_EQ(findAlongPath("LOG.TXT", "../a::").view(), "LOG.TXT");  // empty element: here
}

TEST(EnvironmentValue, NameMatchedWholeAndCaseBlind) {
  ::setenv("QVTESTVAR", "one", 1);
  ::setenv("QVTESTVARX", "two", 1);
  ASSERT_TRUE(sys::environmentValue("qvtestvar").has_value());
  EXPECT_EQ(*sys::environmentValue("qvtestvar"), "one");
  EXPECT_FALSE(sys::environmentValue("QVTESTVA").has_value());
  ::unsetenv("QVTESTVAR");
  ::unsetenv("QVTESTVARX");
}

TEST(CaseBlindPath, ExactFirstThenFirstInByteOrder) {
  TempDir dir;
  qvtest::writeFile(dir.file("cty.DAT"), "1");
  qvtest::writeFile(dir.file("CTY.dat"), "2");
  EXPECT_EQ(caseBlindPath(dir.file("Cty.Dat").c_str()).view(), dir.file("CTY.dat"));
  EXPECT_EQ(caseBlindPath(dir.file("cty.DAT").c_str()).view(), dir.file("cty.DAT"));
  EXPECT_EQ(caseBlindPath(dir.file("other").c_str()).view(), dir.file("other"));
}

TEST(ErrorNumbers, FromSystemErrors) {
  EXPECT_EQ(sys::errorOfSystemCode(ENOENT, "plain"), 2);
  EXPECT_EQ(sys::errorOfSystemCode(ENOENT, "/nonexistent-q/x"), 3);
  EXPECT_EQ(sys::errorOfSystemCode(ENOENT, "/tmp/x"), 2);
  EXPECT_EQ(sys::errorOfSystemCode(EACCES, "x"), 5);
  EXPECT_EQ(sys::errorOfSystemCode(ENOSPC, "x"), 101);
  EXPECT_EQ(sys::errorOfSystemCode(EFBIG, "x"), 101);
  EXPECT_EQ(sys::errorOfSystemCode(EMFILE, "x"), 4);
  EXPECT_EQ(sys::errorOfSystemCode(EIO, "x"), 162);
  EXPECT_EQ(sys::errorOfSystemCode(ENOTDIR, "x"), 3);
}

}  // namespace
}  // namespace qv
