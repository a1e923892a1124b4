/*
 * Checks which log lines the dispatch takes for QSO lines and which frequency they end up with.
 * Two tests send lines through dispatchLine() into a file and compare its text, so filter,
 * decoding and Cabrillo writer are seen together. The round overrides need no file: a bare band
 * code is decoded and the rules are applied to its fields.
 */
#include "decode/dispatch.h"

#include <gtest/gtest.h>

#include <string>

#include "reports/cabrillo.h"
#include "test_support.h"

namespace qv {
namespace {

// The Cabrillo lines the dispatch writes for `lines` with `mask`.
std::string cabrilloLinesOf(std::initializer_list<const char*> lines, const ShortText& mask) {
  qvtest::TempDir dir;
  Settings s;
  s.mask = mask;
  const LineRules rules = lineRulesOf(s, s.mask);
  LineFile f(systemFileSystem());
  bindName(f, dir.file("out.cbr").c_str());
  openWrite(f);
  for (const char* line : lines)
    dispatchLine(line, rules, [&](const QsoFields& q) { writeQsoLine(f, q, "QY2BB       "); });
  // Closed first, so that the text read back is that of the finished file.
  closeFile(f);
  return qvtest::readFile(dir.file("out.cbr"));
}

// The first three characters decide, blanks included: "80 CW" is dropped because its code is not
// right-aligned, while " 15" alone is enough and gives an empty mode. In " 80 CW" columns 4 to 6
// hold " CW", and that leading blank stays in the mode.
TEST(Dispatch, OnlyLinesStartingWithABandCodeAreQsoLines) {
  const std::string out =
      cabrilloLinesOf({"", "1", "16", "Contest log header", "80 CW", " 8xCW", "160CW", " 80CW",
                       " 40CW", " 20CW", " 15CW", " 10CW", " 15", "\x31\x36\x30", " 80 CW"},
                      "111222");
  // Fields the mask does not reach stay empty; the date keeps its form.
  EXPECT_EQ(out, qvtest::crlf("QSO:  1800 CW 20-00-  QY2BB                        \n"
                              "QSO:  3500 CW 20-00-  QY2BB                        \n"
                              "QSO:  7000 CW 20-00-  QY2BB                        \n"
                              "QSO: 14000 CW 20-00-  QY2BB                        \n"
                              "QSO: 21000 CW 20-00-  QY2BB                        \n"
                              "QSO: 28000 CW 20-00-  QY2BB                        \n"
                              "QSO: 21000  20-00-  QY2BB                        \n"
                              "QSO:  1800  20-00-  QY2BB                        \n"
                              "QSO:  3500  CW 20-00-  QY2BB                        \n"));
}

TEST(Dispatch, BandCodeOutsideTheTableGivesAnEmptyFrequency) {
  // The band code is cut from columns 2 to 4 here, so " 80" passes the filter
  // but decodes as "80C".
  EXPECT_EQ(cabrilloLinesOf({" 80CW"}, "0111"),
            qvtest::crlf("QSO:   20-00-  QY2BB                        \n"));
}

// An override applies when its text occurs inside the band code: "0" is found in " 10" but not in
// " 15", and an empty text changes nothing. Where both bands match, 80 m wins: " 40" for 160 m and
// "40" for 80 m give " 3500".
TEST(Dispatch, RoundOverrides) {
  struct Case {
    const char *r160a, *r160b, *r80a, *r80b, *bandCode, *frequency;
  } cases[] = {
      {"", "", "", "", " 40", " 7000"},
      {"", " 40", "", "", " 40", " 1800"},
      {"40", "", "", "", " 40", " 1800"},
      {" 40", "", "", "40", " 40", " 3500"},
      {"0", "", "", "", " 15", "21000"},
      {"0", "", "", "", " 10", " 1800"},
      {"", "", "", "0", "160", " 3500"},
      {"", "", "1600", "", "160", " 1800"},  // longer than the code: occurs nowhere
      {"", "", " 4", "", " 40", " 3500"},
      {"", "", "4 ", "", " 40", " 7000"},
  };
  for (const Case& c : cases) {
    Settings s;
    s.mask = "111";
    s.round160_1 = c.r160a;
    s.round160_2 = c.r160b;
    s.round80_1 = c.r80a;
    s.round80_2 = c.r80b;
    const LineRules rules = lineRulesOf(s, s.mask);
    QsoFields q = decodeQso(c.bandCode, rules.plan);
    applyRoundOverrides(q, rules);
    EXPECT_EQ(q.frequency.str(), c.frequency)
        << c.r160a << "|" << c.r160b << "|" << c.r80a << "|" << c.r80b << " on " << c.bandCode;
    // Only the frequency is replaced; the band code stays as it was read.
    EXPECT_EQ(q.bandCode.str(), c.bandCode);
  }
}

}  // namespace
}  // namespace qv
