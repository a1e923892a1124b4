/*
 * Checks how one line of a Cabrillo log becomes a QsoRecord. Each case goes through cabrilloQso,
 * and shownRecord flattens the filled record into one string, so a single comparison covers the
 * band, mode, date, time and both exchanges. A line that is not joined is expected as an empty
 * string, which no joined record can give, since its text starts with the band number.
 */
#include "forms/cabrillo_log.h"

#include <gtest/gtest.h>

#include "forms/record_text.h"

#include <string>

namespace qv {
namespace {

// The words after the time split into a sent and a received half, each led by its callsign. QY2BB
// 59 KV 014 ER1AB ZP 008 is seven words: four sent, three received. The nine words ending in a
// lone 1 lose that word first, leaving four and four. QY2BB 1 A1 0 is even, so its 0 stays as the
// received number.
TEST(CabrilloLog, ReadingRules) {
  struct Case {
    std::string what;
    std::string line;
    std::string qso;  // empty: not joined
  } cases[] = {
      {"the program's own line",
       "QSO:  1800 PH 2026-12-19 1702 QY2BB         KV  001    UR5ZZ         ZP  001",
       "1 PH 19-Dec-26 17:02 001 UR5ZZ KV 001 ZP"},
      {"RST words", "QSO: 3525 CW 2026-12-19 2105 QY2BB 599 014 KV UR5ZZ 599 021 ZP",
       "2 CW 19-Dec-26 21:05 014 UR5ZZ KV 021 ZP"},
      {"a CW report and a transmitter word",
       "qso: 1830.5 cw 2026-12-19 2105 qy2bb 5NN 14 kv ur5zz 5nn 21 zp 1",
       "1 CW 19-Dec-26 21:05 14 UR5ZZ KV 21 ZP"},
      {"a missing received code: the received number is kept",
       "QSO: 1830 PH 2026-12-19 2150 QY2BB KV 014 ER1AB 008",
       "1 PH 19-Dec-26 21:50 014 ER1AB KV 008 -"},
      // Bytes below 32 inside a word are blanks; a word of them alone is no
      // word, so the halves are counted without it.
      {"control bytes inside the words",
       std::string("QSO: 1830 PH 2026-12-19 2150 QY2BB KV 014 \v ER1AB\x01 ZP") + '\0' + " 008",
       "1 PH 19-Dec-26 21:50 014 ER1AB KV 008 ZP"},
      {"a control byte between two characters",
       "QSO: 1830 PH 2026-12-19 2150 QY2BB KV 014 ER\x1b"
       "1AB ZP 008",
       "1 PH 19-Dec-26 21:50 014 ER 1AB KV 008 ZP"},
      {"a frequency with leading zeros", "QSO: 0000003500 PH 2026-12-19 1702 QY2BB KV 1 A1 ZP 1",
       "2 PH 19-Dec-26 17:02 1 A1 KV 1 ZP"},
      {"an odd rest: the sent half is whole",
       "QSO: 1830 PH 2026-12-19 2150 QY2BB 59 KV 014 ER1AB ZP 008",
       "1 PH 19-Dec-26 21:50 014 ER1AB KV 008 ZP"},
      {"tabs between words, and a date and time not of their form",
       "QSO:\t7010\tCW\t19-12-2026\t21:05\tQY2BB\tUR5ZZ", "3 CW - - - UR5ZZ - - -"},
      {"a frequency at a band's edge, and beyond it", "QSO: 29700 PH 2026-12-19 1702 QY2BB A1",
       "6 PH 19-Dec-26 17:02 - A1 - - -"},
      {"beyond the edge", "QSO: 29700.1 PH 2026-12-19 1702 QY2BB A1", ""},
      {"a frequency off the six bands", "QSO: 50100 PH 2026-12-19 1702 QY2BB KV 1 UR5ZZ ZP 1", ""},
      {"fewer than two words after the time", "QSO: 1830 PH 2026-12-19 1702 QY2BB", ""},
      {"an even rest keeps its last 0", "QSO: 1830 PH 2026-12-19 1702 QY2BB 1 A1 0",
       "1 PH 19-Dec-26 17:02 1 A1 - 0 -"},
      {"a blank before QSO:", " QSO: 1830 PH 2026-12-19 1702 QY2BB KV 1 UR5ZZ ZP 1", ""},
      {"a header line", "CALLSIGN: QY2BB", ""},
      {"END-OF-LOG:", "END-OF-LOG:", ""},
  };
  for (const Case& c : cases) {
    QsoRecord q;
    const bool joined = cabrilloQso(ShortText(c.line), q);
    // The record is read only after a join; what a refused line leaves in it is not compared.
    EXPECT_EQ(joined ? shownRecord(q) : std::string(), c.qso) << c.what;
  }
}

}  // namespace
}  // namespace qv
