#include "base/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "test_support.h"

namespace qv {
namespace {

// What the console writes for a banner, a message and three progress texts.
std::string consoleOutput(ConsoleKind kind) {
  qvtest::TempDir dir;
  std::fflush(stderr);
  const int saved = ::dup(2);
  std::FILE* capture = std::fopen(dir.file("console").c_str(), "w");
  ::dup2(::fileno(capture), 2);
  openConsole(kind);
  clearScreen();
  consoleWriteLine("BANNER");
  consoleWriteLine("");
  showProgress(1, " QSO's done.");
  showProgress(2, " QSO's done.");
  showProgress(3, " QSO's done.");
  finishProgress();
  closeConsole();
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(capture);
  return qvtest::readFile(dir.file("console"));
}

TEST(Console, TerminalRedrawsTheProgressLineInPlace) {
  const std::string out = consoleOutput(ConsoleKind::Terminal);
  EXPECT_EQ(out.substr(0, 15), "\x1b[2J\x1b[HBANNER\n\n");
  // The first count is drawn at once; later ones within 50 ms wait, the
  // final one always shows, and the stop ends its line.
  EXPECT_EQ(out.substr(15, 19), "\x1b[3;1H1 QSO's done.");
  const std::string last = "\x1b[3;1H3 QSO's done.\n";
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

TEST(Console, ElsewhereNoControlSequencesAndOneProgressLine) {
  EXPECT_EQ(consoleOutput(ConsoleKind::Plain), "BANNER\n\n3 QSO's done.\n");
}

}  // namespace
}  // namespace qv
