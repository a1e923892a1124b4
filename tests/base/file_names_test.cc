/*
 * Checks the search for a file along a list of folders, the lookup of a path without regard to
 * case, the reading of environment variables and the turning of system error codes into the
 * program's error numbers. The file tests work on real files in a temporary folder, which becomes
 * the current one where the search is tested, because the search looks there first. Two wrappers
 * supply the system's file system and fail the test when a call reports an error, so the tests
 * compare only the path found.
 */
#include "base/file_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace qv {
namespace {

using qvtest::TempDir;
namespace fs = std::filesystem;

// A candidate along PATH: the element, the system's separator and the name.
std::string along(const std::string& dir, const std::string& name) {
  return dir + std::string(1, sys::kFolderSeparator) + name;
}

// findAlongPath() of a search that reads every folder it needs.
PathName findAlongPath(const PathName& name, std::string_view dirList) {
  std::uint16_t error = 0;
  PathName found = qv::findAlongPath(systemFileSystem(), name, dirList, error);
  EXPECT_EQ(error, 0) << name.view();
  return found;
}

// On Windows the only test that calls this is compiled without its body, which would leave the
// function unused.
[[maybe_unused]] PathName caseBlindPath(const PathName& path) {
  std::uint16_t error = 0;
  PathName found = qv::caseBlindPath(systemFileSystem(), path, error);
  EXPECT_EQ(error, 0) << path.view();
  return found;
}

TEST(FindAlongPath, CurrentDirectoryFirstThenEachElement) {
  TempDir dir;
  fs::create_directory(dir.file("a"));
  fs::create_directory(dir.file("b"));
  fs::create_directory(dir.file("b/LOG.TXT"));  // a directory does not count
  fs::create_directory(dir.file("c"));
  qvtest::writeFile(dir.file("c/LOG.TXT"), "x");
  qvtest::InDir in(dir.path);
  using qvtest::pathList;
  // Folder a lacks the name and b holds only a directory of that name, so the search has to go on
  // to c.
  EXPECT_EQ(findAlongPath("LOG.TXT", pathList({"a", "b", "c"})).view(), along("c", "LOG.TXT"));
  std::string endsInSeparator = "c";
  endsInSeparator += sys::kFolderSeparator;
  // An element that already ends in the separator gets no second one.
  EXPECT_EQ(findAlongPath("LOG.TXT", pathList({"a", "b", endsInSeparator})).view(),
            endsInSeparator + "LOG.TXT");
  // An empty name is the sign that nothing was found; an empty list still searches the current
  // folder, which has no such file yet.
  EXPECT_EQ(findAlongPath("LOG.TXT", pathList({"a", "b"})).view(), "");
  EXPECT_EQ(findAlongPath("LOG.TXT", "").view(), "");
  qvtest::writeFile(dir.file("LOG.TXT"), "here");
  // The current folder wins over c, which has the file too, and the name comes back with no folder
  // before it.
  EXPECT_EQ(findAlongPath("LOG.TXT", "c").view(), "LOG.TXT");
  // With this copy gone and c the current folder, the next match can only be the file in c.
  fs::remove(dir.file("LOG.TXT"));
  fs::current_path(dir.file("c"));
  EXPECT_EQ(findAlongPath("LOG.TXT", pathList({"../a", "", ""})).view(), "LOG.TXT");  // here
}

// The file on disk is log.txt. Folder a does not exist here, and the wrapper's check shows that a
// missing element is passed over without an error.
TEST(FindAlongPath, NameInAnotherCaseIsFound) {
  TempDir dir;
  fs::create_directory(dir.file("c"));
  qvtest::writeFile(dir.file("c/log.txt"), "x");
  qvtest::InDir in(dir.path);
  // Found as built, in the case it was asked for.
  EXPECT_EQ(findAlongPath("LOG.TXT", qvtest::pathList({"a", "c"})).view(), along("c", "LOG.TXT"));
}

TEST(EnvironmentValue, NameMatchedWholeAndCaseBlind) {
  qvtest::setEnvironment("QVTESTVAR", "one");
  // The first name begins this one, so a lookup that compared only the beginning could mix them
  // up.
  qvtest::setEnvironment("QVTESTVARX", "two");
  ASSERT_TRUE(sys::environmentValue("qvtestvar").has_value());
  EXPECT_EQ(*sys::environmentValue("qvtestvar"), "one");
  EXPECT_FALSE(sys::environmentValue("QVTESTVA").has_value());
  qvtest::setEnvironment("QVTESTVAR", std::nullopt);
  qvtest::setEnvironment("QVTESTVARX", std::nullopt);
}

TEST(CaseBlindPath, ExactFirstThenFirstInByteOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "the file system here matches names without regard to case itself";
#else
  TempDir dir;
  qvtest::writeFile(dir.file("cty.DAT"), "1");
  qvtest::writeFile(dir.file("CTY.dat"), "2");
  // No file is spelled exactly so. Both match without regard to case, and "CTY.dat" comes first
  // because 'C' (67) sorts before 'c' (99).
  EXPECT_EQ(caseBlindPath(dir.file("Cty.Dat").c_str()).view(), dir.file("CTY.dat"));
  // The exact spelling wins although "CTY.dat" sorts before it.
  EXPECT_EQ(caseBlindPath(dir.file("cty.DAT").c_str()).view(), dir.file("cty.DAT"));
  // With no match in any case, the path comes back as it was given, and without an error.
  EXPECT_EQ(caseBlindPath(dir.file("other").c_str()).view(), dir.file("other"));
#endif
}

// The path matters as well as the code: ENOENT gives 3 when the folder in the path is missing, as
// in "/nonexistent-q/x", but 2 when only the file is, as in "/tmp/x" or a name with no folder.
TEST(ErrorNumbers, FromSystemErrors) {
  struct Case {
    int code;
    const char* path;
    std::uint16_t number;
  } cases[] = {
#ifdef _WIN32
      {2, "plain", 2},  // ERROR_FILE_NOT_FOUND
      {3, "x", 3},      // ERROR_PATH_NOT_FOUND
      {206, "x", 3},    // ERROR_FILENAME_EXCED_RANGE
      {4, "x", 4},      // ERROR_TOO_MANY_OPEN_FILES
      {5, "x", 5},      // ERROR_ACCESS_DENIED
      {32, "x", 5},     // ERROR_SHARING_VIOLATION
      {33, "x", 5},     // ERROR_LOCK_VIOLATION
      {19, "x", 5},     // ERROR_WRITE_PROTECT
      {80, "x", 5},     // ERROR_FILE_EXISTS
      {112, "x", 101},  // ERROR_DISK_FULL
      {39, "x", 101},   // ERROR_HANDLE_DISK_FULL
#else
      {ENOENT, "plain", 2},   {ENOENT, "/nonexistent-q/x", 3},
      {ENOENT, "/tmp/x", 2},  {EACCES, "x", 5},
      {EEXIST, "x", 5},       {ENOSPC, "x", 101},
      {EFBIG, "x", 101},      {EMFILE, "x", 4},
      {EIO, "x", 162},        {ENOTDIR, "x", 3},
      {ENAMETOOLONG, "x", 3},
#endif
  };
  for (const Case& c : cases)
    EXPECT_EQ(sys::errorOfSystemCode(c.code, c.path), c.number) << c.code << " " << c.path;
}

}  // namespace
}  // namespace qv
