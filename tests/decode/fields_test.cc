/*
 * Checks the one-pass decoding of a log line by a column mask, and the plain decoders it is
 * compared with. Tables of worked values pin down the plain decoders field by field; the last two
 * tests then take them as the measure for whole lines. A changed rule in a plain decoder thus
 * shows up in the tables, and a difference between the two ways in the comparisons.
 */
#include "decode/fields.h"

#include <gtest/gtest.h>

#include <string>

#include "decode/reference_fields.h"

namespace qv {
namespace {

using namespace qvtest;

// Each digit marks the columns of one field, from 1 for the band code to 9 for the received code.
// Blanks in the mask belong to no field, so what the line holds there is ignored.
const ShortText kMask = "111222 333333333 44444 555 666666666666 77 888 99";

// Columns 4 to 6 hold "CW " and lose the blank, while the callsign keeps the blanks that fill its
// twelve columns. The sent number is "  1" in its three columns and becomes "001".
TEST(Fields, WorkedExample) {
  const QsoFields q = decodeWithMask("160CW  07-Mar-09 22:05   1 qx1aa        kv  17 zp", kMask);
  EXPECT_EQ(q.bandCode.str(), "160");
  EXPECT_EQ(q.mode.str(), "CW");
  EXPECT_EQ(q.date.str(), "2009-03-07");
  EXPECT_EQ(q.time.str(), "2205");
  EXPECT_EQ(q.txNumber.str(), "001");
  EXPECT_EQ(q.callsign.str(), "QX1AA       ");
  EXPECT_EQ(q.txCode.str(), "KV");
  EXPECT_EQ(q.rxNumber.str(), "017");
  EXPECT_EQ(q.rxCode.str(), "ZP");
  EXPECT_EQ(q.frequency.str(), " 1800");
}

TEST(Fields, ExtractFollowsTheMaskDigits) {
  struct Case {
    const char* line;
    const char* mask;
    char digit;
    const char* field;
  } cases[] = {
      {"abcdefghijklmn", "....66666..666", '6', "efghilmn"},  // scattered columns
      {"QX1AA", "666666666666", '6', "QX1AA"},                // mask beyond the line adds nothing
      {"QX1AA       x", "666666666666", '6', "QX1AA       "},
      {"abc", "", '1', ""},
      {"abc", "1x1", '1', "ac"},
      {"abc", "000", '0', "abc"},  // extract is literal; decoders ask only 1 to 9
      {"", "111", '1', ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extractField(c.line, c.mask, c.digit).str(), c.field) << c.line << " / " << c.mask;
  }
}

TEST(Fields, MaskWithoutDigitsGivesEmptyFields) {
  const QsoFields q = decodeWithMask("160CW  07-Mar-09 22:05   1 qx1aa", "abc-xyz 0000000000000");
  EXPECT_EQ(q.bandCode.str(), "");
  EXPECT_EQ(q.mode.str(), "");
  EXPECT_EQ(q.time.str(), "");
  EXPECT_EQ(q.callsign.str(), "");
  EXPECT_EQ(q.rxNumber.str(), "");
  EXPECT_EQ(q.frequency.str(), "");
  EXPECT_EQ(q.date.str(), "20-00-");  // the date keeps its form
}

// Decodes `value` placed in a field of its own width with `digit`.
std::string decodeAlone(ShortText (*decoder)(const ShortText&, const ShortText&), char digit,
                        const std::string& value) {
  // The mask is the digit repeated over the length of the value, so "22:05" is cut with "44444"
  // and an empty value with an empty mask.
  return decoder(value, std::string(value.size(), digit)).str();
}

// The decoders work by exact comparison and fixed positions, which settles what odd input gives.
// "2205" has no colon: characters 1 and 2 give "22", but from character 4 on only "5" is left,
// hence "225". A month name not spelt as in the table gives "00", and "07-Oct" has nothing to put
// after the "20" of the year.
TEST(Fields, Normalisation) {
  struct Case {
    ShortText (*decoder)(const ShortText&, const ShortText&);
    char digit;
    std::string value, expected;
  } cases[] = {
      {decodeMode, '2', "SSB", "PH"},
      {decodeMode, '2', "CW ", "CW"},
      {decodeMode, '2', "CW", "CW"},
      {decodeMode, '2', "ssb", "ssb"},
      {decodeMode, '2', "RTY", "RTY"},
      {decodeMode, '2', "SSB ", "SSB "},
      {decodeDate, '3', "07-Mar-09", "2009-03-07"},
      {decodeDate, '3', "18-Dec-04", "2004-12-18"},
      {decodeDate, '3', " 7-Mar-09", "2009-03- 7"},
      {decodeDate, '3', "07/Mar/09", "2009-03-07"},
      {decodeDate, '3', "07-MAR-09", "2009-00-07"},
      {decodeDate, '3', "07-Mrz-09", "2009-00-07"},
      {decodeDate, '3', "07-Jan-09xyz", "2009-01-07"},
      {decodeDate, '3', "07-Oct", "20-10-07"},
      {decodeTime, '4', "22:05", "2205"},
      {decodeTime, '4', "2205", "225"},
      {decodeTime, '4', "2", "2"},
      {decodeTxNumber, '5', "  7", "007"},
      {decodeTxNumber, '5', "1 2", "102"},
      {decodeRxNumber, '8', "   ", "000"},
      {decodeRxNumber, '8', "", ""},
      {decodeCallsign, '6', "qx1aa/p", "QX1AA/P"},
      {decodeCallsign, '6',
       "qx\xe9\xfc"
       "a ",
       "QX\xe9\xfc"
       "A "},
      {decodeTxCode, '7', "kv", "KV"},
      {decodeRxCode, '9', "z\x80", "Z\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeAlone(c.decoder, c.digit, c.value), c.expected) << '"' << c.value << '"';
  }
}

// The code is compared with its blanks: " 80" is in the table, "80" and "80 " are not. The band
// code is handed back even when no frequency is found.
TEST(Fields, FrequencyFromTheBandCode) {
  struct Case {
    const char* code;
    const char* frequency;
  } cases[] = {{"160", " 1800"}, {" 80", " 3500"}, {" 40", " 7000"}, {" 20", "14000"},
               {" 15", "21000"}, {" 10", "28000"}, {"80 ", ""},      {"80", ""}};
  for (const Case& c : cases) {
    ShortText bandCode;
    const std::string line = c.code;
    EXPECT_EQ(decodeFrequency(line, std::string(line.size(), '1'), bandCode).str(), c.frequency)
        << c.code;
    EXPECT_EQ(bandCode.str(), c.code);
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

using namespace qvtest;

// The characters "`" and "{" lie just outside a-z and 32 above "@" and "[", so a range one too
// wide at either end would turn them into those.
TEST(Fields, WholeLineDecodingUpperCasesLikeTheDecoders) {
  // Twelve callsign columns: a block of eight and four more, with the bytes on
  // either side of a-z and above 127.
  const ShortText mask = "666666666666 7777777777777777";
  const ShortText line = "`az{@AZ[\xe1\xfaqx `abcdefghijklmno";
  const QsoFields q = decodeWithMask(line, mask);
  EXPECT_EQ(q.callsign.str(), "`AZ{@AZ[\xe1\xfaQX");
  EXPECT_EQ(q.callsign, decodeCallsign(line, mask));
  EXPECT_EQ(q.txCode.str(), "`ABCDEFGHIJKLMNO");
}

// Whole-line decoding cuts a line that holds every column of a mask of
// single short runs differently from any other; both give what the field
// decoders give, whether the line ends before, at or after the mask.
TEST(Fields, WholeLineDecodingEqualsTheDecodersAroundTheMaskEnd) {
  const std::string full = "160ssb 01-Dec-26 16:53   1 py6p         kv 918 dt  and more";
  const char* const masks[] = {
      "111222 333333333 44444 555 666666666666 77 888 99",   // every field one short run
      "111222 333333333 44444 555 66666666666666666666666",  // a callsign of 23 columns
      "111222 333333333 44444 555 666666 666666 77 888 99",  // a callsign in two runs
  };
  for (const char* maskText : masks) {
    const ShortText mask = maskText;
    // The first mask has 49 columns, so lengths 47 to 51 are tried. Its received code sits in
    // columns 48 and 49: empty at length 47, one character at 48, whole from 49 on.
    for (int length = mask.size() - 2; length <= mask.size() + 2; ++length) {
      const ShortText line(std::string_view(full).substr(0, static_cast<std::size_t>(length)));
      const QsoFields q = decodeWithMask(line, mask);
      ShortText bandCode;
      // decodeFrequency() fills bandCode, so this check must come before the one that compares the
      // band codes.
      EXPECT_EQ(q.frequency, decodeFrequency(line, mask, bandCode)) << maskText << " " << length;
      EXPECT_EQ(q.bandCode, bandCode);
      EXPECT_EQ(q.mode, decodeMode(line, mask));
      EXPECT_EQ(q.date, decodeDate(line, mask));
      EXPECT_EQ(q.time, decodeTime(line, mask));
      EXPECT_EQ(q.txNumber, decodeTxNumber(line, mask));
      EXPECT_EQ(q.callsign, decodeCallsign(line, mask)) << maskText << " " << length;
      EXPECT_EQ(q.txCode, decodeTxCode(line, mask));
      EXPECT_EQ(q.rxNumber, decodeRxNumber(line, mask));
      EXPECT_EQ(q.rxCode, decodeRxCode(line, mask)) << maskText << " " << length;
    }
  }
}

}  // namespace
}  // namespace qv
