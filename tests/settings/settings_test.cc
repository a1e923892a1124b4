/*
 * Feeds single lines to applySettingsLine() and compares the fields they leave, then reads a whole
 * file through readSettings(). The lines given to fromLines() act on one Settings in order, so a
 * later line can replace what an earlier one set.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "base/stops.h"
#include "test_support.h"

namespace qv {
namespace {

Settings fromLines(std::initializer_list<std::string> lines) {
  Settings s;
  for (const std::string& l : lines)
    applySettingsLine(s, ShortText(l));
  return s;
}

// The value is raised to upper case and padded or cut to 12 characters, while the byte \xe9 stays
// as it is. The key has to match exactly, from the first column up to the equals sign. A line that
// fails this leaves myCall empty, unlike "mycall=", which gives 12 blanks.
TEST(Settings, Callsign) {
  struct Case {
    const char* line;
    const char* myCall;
  } cases[] = {
      {"mycall=n0call", "N0CALL      "},
      {"mycall=", "            "},
      {"mycall= N0CALL", " N0CALL     "},
      {"mycall=n0call/mobile1", "N0CALL/MOBIL"},
      {"MYCALL=N0CALL", ""},
      {" mycall=N0CALL", ""},
      {"mycall =N0CALL", ""},
      {"mycall=qx\xe9x", "QX\xe9X        "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fromLines({c.line}).myCall.str(), c.myCall) << c.line;
  }
}

// The last name wins, and blanks around a value are kept. Only category is raised to upper case
// here.
TEST(Settings, ValuesTakenExactly) {
  const Settings s =
      fromLines({"name=First", "name=Second", "club= Radio Club ", "category=single-op",
                 "mask=111 2x3 ", "operators=a b", "160-1-round=160", "160-2-round= 40",
                 "80-1-round=80", "80-2-round=", "; comment", "[contest]"});
  EXPECT_EQ(s.name.str(), "Second");
  EXPECT_EQ(s.club.str(), " Radio Club ");
  EXPECT_EQ(s.category.str(), "SINGLE-OP");
  EXPECT_EQ(s.mask.str(), "111 2x3 ");
  EXPECT_EQ(s.operators.str(), "a b");
  EXPECT_EQ(s.round160_1.str(), "160");
  EXPECT_EQ(s.round160_2.str(), " 40");
  EXPECT_EQ(s.round80_1.str(), "80");
  EXPECT_EQ(s.round80_2.str(), "");
  EXPECT_TRUE(s.myCall.empty());
}

// Twelve of each are sent in turn; the 11th and 12th are dropped, and the two lists count
// separately.
TEST(Settings, AddressAndCommentListsKeepTheFirstTen) {
  Settings s;
  for (int i = 1; i <= 12; ++i) {
    applySettingsLine(s, ShortText("address=A" + std::to_string(i)));
    applySettingsLine(s, ShortText("comments=C" + std::to_string(i)));
  }
  // ASSERT ends the test here on a wrong count, before the loop below reads ten entries.
  ASSERT_EQ(s.addressCount, 10);
  ASSERT_EQ(s.commentCount, 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(s.addressLines[i].str(), std::string("A").append(std::to_string(i + 1)));
    EXPECT_EQ(s.commentLines[i].str(), std::string("C").append(std::to_string(i + 1)));
  }
}

TEST(Settings, ReadsTheFileCaseBlindWithLongLinesCut) {
  qvtest::TempDir dir;
  qvtest::writeFile(dir.file("QUORVANT.INI"),
                    "mycall=qy2bb\r\nmask=" + std::string(300, '6') + "\r\ncategory=checklog");
  const Settings s = readSettings(systemFileSystem(), dir.file("quorvant.ini"));
  EXPECT_EQ(s.myCall.str(), "QY2BB       ");
  // The line is cut at 255 characters and "mask=" takes 5 of them, which leaves 250.
  EXPECT_EQ(s.mask.size(), 250);
  // The last line has no line end and follows the cut one, yet it is read as a setting of its own.
  EXPECT_EQ(s.category.str(), "CHECKLOG");
}

TEST(Settings, NormaliseAndUpperCase) {
  EXPECT_EQ(upperCase("ab/\xfc"
                      "z1")
                .str(),
            "AB/\xfc"
            "Z1");
  EXPECT_EQ(normaliseCallsign("").str(), "            ");
  EXPECT_EQ(normaliseCallsign("qx1aa").str(), "QX1AA       ");
}

}  // namespace
}  // namespace qv
