/*
 * Checks the short text type and its helpers: the cut at 255 characters, substrings and searches
 * that count from 1, upper case, numbers to text and back, and the comparison of bytes. The larger
 * tests run through tables or loops of cases and name the failing one, and a failure does not keep
 * the later cases from running.
 */
#include "base/short_text.h"
#include "base/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(ShortText, KeepsFirst255Characters) {
  const ShortText t(std::string(300, 'x'));
  EXPECT_EQ(t.size(), 255);
  const ShortText a(std::string(200, 'a')), b(std::string(200, 'b'));
  // 400 characters are joined and the first 255 kept: all 200 of a and 55 of b.
  const ShortText joined = joinText(a, b);
  EXPECT_EQ(joined.str(), std::string(200, 'a') + std::string(55, 'b'));
}

// A start below 1 counts as 1 and takes nothing off the count, so -5 with 3 gives "ABC". A start
// past the end, or a count of zero or less, gives an empty text.
TEST(ShortText, Substring) {
  struct Case {
    int start, count;
    const char* expected;
  } cases[] = {{0, 2, "AB"},   {6, 1, ""},  {4, 10, "DE"}, {2, -1, ""},
               {-5, 3, "ABC"}, {5, 1, "E"}, {1, 0, ""},    {3, 2, "CD"}};
  for (const Case& c : cases) {
    EXPECT_EQ(substring("ABCDE", c.start, c.count).str(), c.expected) << c.start << "," << c.count;
  }
}

TEST(ShortText, FindAndCompare) {
  // 0 means not found, which is also the answer for an empty text sought; a match gives the
  // position of its first character.
  EXPECT_EQ(findText("", "ABC"), 0);
  EXPECT_EQ(findText("ABCD", "ABC"), 0);
  EXPECT_EQ(findText("BC", "ABCBC"), 2);
  EXPECT_EQ(findText("bc", "ABC"), 0);
  EXPECT_TRUE(sameText("AB", "AB"));
  EXPECT_FALSE(sameText("AB", "AB "));
  EXPECT_FALSE(sameText("ab", "AB"));
  EXPECT_EQ(upperChar('q'), 'Q');
  EXPECT_EQ(upperChar('\xe9'), '\xe9');
  EXPECT_EQ(upperChar('{'), '{');
  // A zero byte is a character like another here, not the end of the text.
  EXPECT_EQ(charText('\0').size(), 1);
}

TEST(ShortText, IntToText) {
  EXPECT_EQ(intToText(5, 3).str(), "  5");
  EXPECT_EQ(intToText(-12, 0).str(), "-12");
  // The width only fills up with blanks on the left; a longer number is never cut.
  EXPECT_EQ(intToText(12345, 3).str(), "12345");
  EXPECT_EQ(intToText(-2147483647 - 1, 0).str(), "-2147483648");
  EXPECT_EQ(intToText(0, 1).str(), "0");
}

// The whole text must be a number, or the result is 0: leading blanks are allowed, a trailing
// blank or a tab is not. "$" starts hexadecimal digits, whose 32 bits are taken as a signed value,
// so "$FFFFFFFF" is -1 and a minus before it gives 1.
TEST(ShortText, TextToInt) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"  12", 12},
      {"12 ", 0},
      {"0A", 0},
      {"", 0},
      {"   ", 0},
      {"-7", -7},
      {"+7", 7},
      {"$1F", 31},
      {"$ff", 255},
      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},
      {"$100000000", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", 0},
      {"+", 0},
      {"$", 0},
      {"- 7", 0},
      {"\t7", 0},
      {"007", 7},
      {"1 2", 0},
      {"0x10", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(textToInt(c.text), c.value) << '"' << c.text << '"';
}

// The word-at-a-time comparison: every length around its 8-byte words, a
// difference at every position, in texts that start at every offset of a word.
TEST(ShortText, SameBytesAtEveryWordBoundary) {
  // The longest piece taken ends at 7 + 33 + 1 = 41, within these 44 characters.
  const std::string base = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGH";
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t n = 0; n <= 33; ++n) {
      const std::string a = base.substr(0, offset + n);
      std::string b = a;
      const std::string_view va = std::string_view(a).substr(offset);
      EXPECT_TRUE(sameBytes(va, std::string_view(b).substr(offset))) << n;
      // The first n bytes are equal, so only the length tells the two apart.
      EXPECT_FALSE(sameBytes(va, base.substr(offset, n + 1))) << n << " against one longer";
      for (std::size_t at = offset; at < offset + n; ++at) {
        b[at] = static_cast<char>(b[at] ^ 0x20);
        EXPECT_FALSE(sameBytes(va, std::string_view(b).substr(offset))) << n << " at " << at;
        // Put back, so that each round has exactly one differing byte.
        b[at] = a[at];
      }
    }
  }
}

}  // namespace
}  // namespace qv
