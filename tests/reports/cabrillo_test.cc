/*
 * Checks the exact bytes of a QSO line in a Cabrillo report. The helper qsoLine fills a QsoFields,
 * has writeQsoLine write it to a file in a temporary folder and returns what the file then holds,
 * line end included.
 */
#include "reports/cabrillo.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace qv {
namespace {

std::string qsoLine(const ShortText& frequency, const ShortText& date, const ShortText& time,
                    const ShortText& txCode, const ShortText& txNumber, const ShortText& callsign,
                    const ShortText& rxCode, const ShortText& rxNumber, const ShortText& mode) {
  qvtest::TempDir dir;
  QsoFields q;
  q.frequency = frequency;
  q.date = date;
  q.time = time;
  q.txCode = txCode;
  q.txNumber = txNumber;
  q.callsign = callsign;
  q.rxCode = rxCode;
  q.rxNumber = rxNumber;
  q.mode = mode;
  LineFile f(systemFileSystem());
  bindName(f, dir.file("x.cbr").c_str());
  openWrite(f);
  writeQsoLine(f, q, "QY2BB       ");
  // Closed before the file is read back, so that the whole line is in it.
  closeFile(f);
  return qvtest::readFile(dir.file("x.cbr"));
}

TEST(CabrilloQsoLine, WorkedExample) {
  const std::string line =
      qsoLine(" 1800", "2009-03-07", "2205", "KV", "001", "QX1AA       ", "ZP", "017", "CW");
  EXPECT_EQ(line,
            "QSO:  1800 CW 2009-03-07 2205 QY2BB         KV  001    QX1AA         ZP  017\r\n");
  EXPECT_EQ(line.size(), 76u + 2u);
}

// After the callsign come two blanks and the code right-aligned in 2 columns, then two blanks and
// the number in 3. Empty fields thus leave 4 + 5 = 9 blanks, while ZPX and 1234 widen the line.
TEST(CabrilloQsoLine, ReceivedExchangeRightAlignedNeverCut) {
  EXPECT_EQ(qsoLine("14000", "2009-03-07", "2205", "KV", "1", "DL1ABC", "", "", "RTY"),
            "QSO: 14000 RTY 2009-03-07 2205 QY2BB         KV  1    DL1ABC         \r\n");
  EXPECT_EQ(qsoLine(" 3500", "d", "t", "K", "12", "C", "Z", "7", "PH"),
            "QSO:  3500 PH d t QY2BB         K  12    C   Z    7\r\n");
  EXPECT_EQ(qsoLine(" 3500", "d", "t", "K", "12", "C", "ZPX", "1234", "PH"),
            "QSO:  3500 PH d t QY2BB         K  12    C  ZPX  1234\r\n");
}

}  // namespace
}  // namespace qv
