#include "base/line_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/stops.h"
#include "fake_file_system.h"
#include "test_support.h"

namespace qv {
namespace {

using qvtest::TempDir;

// `f` open for reading on a file of `bytes` in `dir`.
void openOn(const TempDir& dir, const std::string& bytes, LineFile& f) {
  qvtest::writeFile(dir.file("f"), bytes);
  bindName(f, dir.file("f").c_str());
  openRead(f);
}

// The lines a read loop (read, handle, test the end) sees in a file of `bytes`.
std::vector<std::string> readAll(const std::string& bytes) {
  TempDir dir;
  LineFile f(systemFileSystem());
  openOn(dir, bytes, f);
  std::vector<std::string> lines;
  ShortText line;
  do {
    readLine(f, line);
    lines.push_back(line.str());
  } while (!atEnd(f));
  closeFile(f);
  return lines;
}

// The exit code of the stop that `action` ends in, -1 when it does not stop.
template <typename F>
int stopCode(F action) {
  try {
    action();
  } catch (const RunStop& stop) {
    return stop.exitCode;
  }
  return -1;
}

using Lines = std::vector<std::string>;

TEST(LineFile, LineRules) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"AB\r\nCD\r\n", {"AB", "CD"}},
      {"AB\nCD\n", {"AB", "CD"}},
      {"AB\rCD", {"AB", "CD"}},
      {"AB\x1a"
       "CD",
       {"AB"}},
      {"AB\r\nCD", {"AB", "CD"}},
      {"", {""}},
      {"\x1a", {""}},
      {"AB\r\n\r\n", {"AB", ""}},
      {"AB\r\n\x1a", {"AB"}},
      {"AB\n\rCD", {"AB", "", "CD"}},
      {std::string(300, 'x') + "\r\nNEXT", {std::string(255, 'x'), "NEXT"}},
      {std::string(300, 'x') + "\x1a"
                               "more",
       {std::string(255, 'x')}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readAll(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

// Lines read across the 64 KiB read buffer's edge: a CR as the buffer's last
// byte and its LF as the next buffer's first are one line end.
TEST(LineFile, LineEndAcrossTheReadBuffer) {
  constexpr std::size_t kBuffer = 65536;
  const std::string line(100, 'a');
  std::string bytes;
  Lines expected;
  while (bytes.size() + 2 * (line.size() + 2) < kBuffer) {
    bytes += line + "\r\n";
    expected.push_back(line);
  }
  const std::string last(kBuffer - 1 - bytes.size(), 'b');
  bytes += last + "\r\n" + "NEXT\r\n";
  ASSERT_EQ(bytes[kBuffer - 1], '\r');
  ASSERT_EQ(bytes[kBuffer], '\n');
  expected.push_back(last.substr(0, 255));
  expected.push_back("NEXT");
  EXPECT_EQ(readAll(bytes), expected);
  // A CR alone at the edge ends its line; the next buffer starts the next.
  bytes[kBuffer] = 'N';
  expected.back() = "NNEXT";
  EXPECT_EQ(readAll(bytes), expected);
}

// The lines of a file of `bytes` read in pieces of at least `atLeast` bytes,
// each cut into its lines apart; the pieces in strings of their own, kept by
// taking them over, when `own`.
std::vector<std::string> readInPieces(const std::string& bytes, std::size_t atLeast,
                                      bool own = false) {
  TempDir dir;
  LineFile f(systemFileSystem());
  openOn(dir, bytes, f);
  std::vector<std::string> pieces;
  if (own) {
    forEachOwnPieceOfLines(f, atLeast, [&](std::string& piece) {
      // What is left in its place is of no piece.
      pieces.emplace_back("left behind");
      pieces.back().swap(piece);
    });
  } else {
    forEachPieceOfLines(f, atLeast, [&](std::string_view piece) { pieces.emplace_back(piece); });
  }
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i + 1 < pieces.size()) {
      EXPECT_GE(pieces[i].size(), atLeast);
    }
    forEachLineOf(pieces[i], [&](std::string_view line) { lines.emplace_back(line); });
  }
  return lines;
}

// Pieces of whole lines give the lines the read loop gives, whatever the
// line ends, Ctrl-Z, long lines and the read buffer's edges.
TEST(LineFile, PiecesOfLinesAsTheReadLoopCutsThem) {
  std::vector<std::string> texts = {"AB\r\nCD\r\n",
                                    "AB\nCD\n",
                                    "AB\rCD",
                                    "AB\x1a"
                                    "CD",
                                    "AB\r\nCD",
                                    "",
                                    "\x1a",
                                    "AB\r\n\r\n",
                                    "AB\r\n\x1a",
                                    "AB\n\rCD",
                                    "\r",
                                    "\n\n",
                                    "\r\r\n",
                                    std::string(300, 'x') + "\r\nNEXT",
                                    std::string(300, 'x') +
                                        "\x1a"
                                        "more",
                                    std::string(200000, 'y') + "\rZ"};
  // A CR as the last byte of the 64 KiB read buffer, with and without its LF
  // in the next one, and a line as long as three buffers.
  for (const char next : {'\n', 'N'}) {
    std::string edge(65535, 'a');
    edge[100] = '\n';
    edge += '\r';
    edge += next;
    edge += "EXT\r\n";
    texts.push_back(edge);
  }
  std::uint32_t seed = 7;
  for (int t = 0; t < 40; ++t) {
    std::string text;
    const std::size_t size = 1 + seed % 150000;
    while (text.size() < size) {
      seed = seed * 1103515245u + 12345u;
      const char* const parts[] = {"\r\n", "\r", "\n", "QY2BB 1830", "a", "\r\n\r\n"};
      const std::uint32_t pick = (seed >> 16) % 64;
      if (pick < 6) {
        text.append(parts[pick]);
      } else {
        text.append(pick, 'k');
      }
    }
    if (t % 8 == 7) text[text.size() / 2] = '\x1a';
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const std::vector<std::string> expected = readAll(text);
    for (const std::size_t atLeast :
         {std::size_t{0}, std::size_t{1}, std::size_t{777}, std::size_t{65537},
          std::size_t{256} << 10, std::size_t{1} << 20}) {
      EXPECT_EQ(readInPieces(text, atLeast), expected)
          << "pieces of " << atLeast << " of " << testing::PrintToString(text.substr(0, 40));
      EXPECT_EQ(readInPieces(text, atLeast, true), expected)
          << "own pieces of " << atLeast << " of " << testing::PrintToString(text.substr(0, 40));
    }
  }
}

TEST(LineFile, WritesRightAlignedAndNeverCuts) {
  TempDir dir;
  LineFile f(systemFileSystem());
  bindName(f, dir.file("out").c_str());
  openWrite(f);
  writeText(f, "ABCDE", 3);
  writeText(f, "AB", 4);
  writeText(f, "z", 3);
  writeText(f, "42", 5);
  endLine(f);
  closeFile(f);
  EXPECT_EQ(qvtest::readFile(dir.file("out")), "ABCDE  AB  z   42\r\n");
}

// Texts of more bytes than the buffer go to the file as they lie, after what
// the buffer holds, in calls of the file system that may each take less than
// asked, ending inside a text or past several: every byte once, in order.
// Fewer bytes go through the buffer, as a table without the call has them all.
TEST(LineFile, TextsWrittenInCallsThatTakeLessThanAsked) {
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i)
    texts.push_back(std::string(static_cast<std::size_t>(i % 7 == 0 ? 0 : 50 + i * 3),
                                static_cast<char>('a' + i % 26)));
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  std::string all = "head";
  for (const std::string& t : texts)
    all += t;
  for (const std::size_t most : {std::size_t{1}, std::size_t{7}, std::size_t{4096},
                                 std::size_t{70000}, std::size_t{1} << 30, std::size_t{0}}) {
    qvtest::MemoryFiles files;
    FileSystem fs = qvtest::memoryFileSystem(files);
    int calls = 0;
    if (most != 0) {
      // At most `most` bytes a call, across as many texts as they reach.
      fs.writeGathered = [&, write = fs.writeFile](sys::Handle h, const std::string_view* some,
                                                   std::size_t count, std::uint16_t& error) {
        ++calls;
        long written = 0;
        for (std::size_t i = 0; i < count && static_cast<std::size_t>(written) < most; ++i) {
          const std::size_t n = std::min(some[i].size(), most - static_cast<std::size_t>(written));
          written += write(h, some[i].data(), n, error);
          if (n < some[i].size()) break;
        }
        return written;
      };
    }
    LineFile f(fs);
    bindName(f, "out");
    openWrite(f);
    writeText(f, "head");
    writeTexts(f, views);
    closeFile(f);
    EXPECT_EQ(files.files["out"].bytes, all) << most;
    EXPECT_EQ(calls > 0, most != 0) << most;
  }
}

TEST(LineFile, AppendCutsAtCtrlZAmongLast128Bytes) {
  TempDir dir;
  const std::string early = "A\x1a" + std::string(200, 'b');
  struct Case {
    std::string before, after;
  } cases[] = {
      {"old\r\n\x1a", "old\r\nnew\r\n"},
      {"old\x1a\x1a tail", "oldnew\r\n"},
      {early, early + "new\r\n"},  // the mark lies before the last 128 bytes
      {"", "new\r\n"},
  };
  for (const Case& c : cases) {
    qvtest::writeFile(dir.file("f"), c.before);
    LineFile f(systemFileSystem());
    bindName(f, dir.file("f").c_str());
    openAppend(f);
    writeText(f, "new");
    endLine(f);
    closeFile(f);
    EXPECT_EQ(qvtest::readFile(dir.file("f")), c.after) << testing::PrintToString(c.before);
  }
}

TEST(LineFile, FailuresStopWithTheirNumbers) {
  TempDir dir;
  LineFile f(systemFileSystem());
  ShortText line;
  const std::string missing = dir.file("missing");
  struct Case {
    const char* what;
    std::function<void()> action;
    int code;
  } cases[] = {
      {"open never bound", [&] { openRead(f); }, 102},
      {"append to a missing file",
       [&] {
         bindName(f, missing.c_str());
         openAppend(f);
       },
       2},
      {"read a missing file", [&] { openRead(f); }, 2},
      {"create in a missing folder",
       [&] {
         bindName(f, dir.file("nodir/file").c_str());
         openWrite(f);
       },
       3},
      {"close a closed file", [&] { closeFile(f); }, 103},
      {"read a closed file", [&] { readLine(f, line); }, 104},
      {"write a closed file", [&] { writeText(f, "x"); }, 105},
      {"read a folder",
       [&] {
         bindName(f, dir.path.c_str());
         openRead(f);
       },
       5},
      {"erase a missing file",
       [&] {
         bindName(f, dir.file("gone").c_str());
         eraseFile(f);
       },
       2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stopCode([&] { c.action(); }), c.code) << c.what;
  }
  EXPECT_FALSE(qvtest::fileExists(missing));  // appending never creates
}

TEST(LineFile, RuntimeErrorNamesTheCall) {
  LineFile f(systemFileSystem());
  int line = 0;
  try {
    bindName(f, "/nonexistent-dir-for-quorvant/x");
    line = __LINE__ + 1;
    openRead(f);
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_TRUE(stop.runtimeError);
    EXPECT_EQ(stop.exitCode, 3);
    EXPECT_TRUE(std::string_view(stop.sourceFile).ends_with("line_file_test.cc"));
    EXPECT_EQ(stop.sourceLine, line);  // the place of the call itself
  }
  const std::string_view sources[] = {"line_file.cc", "run.cc"};
  EXPECT_EQ(sourceNumberOf("/x/src/base/line_file.cc", sources), 1);
  EXPECT_EQ(sourceNumberOf("run.cc", sources), 2);
  EXPECT_EQ(sourceNumberOf("other.cc", sources), 0);
}

TEST(LineFile, OpensNamesWithoutRegardToCase) {
  TempDir dir;
  qvtest::writeFile(dir.file("QUORVANT.INI"), "x\r\n");
  qvtest::writeFile(dir.file("Cty.Dat"), "c\r\n");
  LineFile f(systemFileSystem());
  ShortText s;
  bindName(f, dir.file("quorvant.ini").c_str());
  openRead(f);
  readLine(f, s);
  closeFile(f);
  EXPECT_EQ(s.str(), "x");
  // Created under the existing spelling, not beside it.
  bindName(f, dir.file("CTY.DAT").c_str());
  openWrite(f);
  writeText(f, "new");
  closeFile(f);
  EXPECT_EQ(qvtest::listDir(dir.path), (Lines{"Cty.Dat", "QUORVANT.INI"}));
  EXPECT_EQ(qvtest::readFile(dir.file("Cty.Dat")), "new");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Found by fuzzing the judge: a QSO of no band adds an empty band code,
// whose view has no data at all, to its summary row.
TEST(LinePen, EmptyPiecesAddNothing) {
  char room[64];
  LinePen pen{room};
  pen.put(std::string_view(), 0);
  pen.put(std::string_view(), 5);
  const ShortText empty("");
  pen.put(empty, 0);
  pen.put("x");
  EXPECT_EQ(std::string_view(room, static_cast<std::size_t>(pen.at - room)), "     x");
  PathName name(std::string_view{});
  EXPECT_TRUE(name.empty());
}

}  // namespace
}  // namespace qv
