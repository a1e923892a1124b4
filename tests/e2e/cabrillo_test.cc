// The Cabrillo log of a run: every QSO line of the logs, in the order of the
// joined logs, whatever the scoring pass makes of it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/contest_folder.h"
#include "log_generator.h"
#include "test_support.h"

namespace qvtest {
namespace {

TEST(CabrilloRun, HoldsEveryQsoLineOfTheLogs) {
  TempDir dir;
  writeFile(dir.file("QUORVANT.INI"),
            "mycall=qy2bb\r\ncategory=single-op\r\nname=Op\r\n"
            "mask=" +
                kUsualMask + "\r\n");
  writeFile(dir.file("CTY.DAT"), readFile(realCountryFile()));
  // Header lines, a band code not right-aligned and an empty line are passed
  // over; a repeat, a CW QSO in the phone period and a QSO without received
  // code are still written.
  writeFile(dir.file("A.LOG"),
            "QSO log of QY2BB\r\n"
            "BANDMODE DATE      TIME   NR CALL         TX RCV RX\r\n"
            "160SSB 19-Dec-26 17:02   1 UR5ZZ        KV   1 ZP\r\n"
            "160SSB 19-Dec-26 17:15   4 UR5ZZ        KV   3 ZP\r\n"
            "80 SSB 19-Dec-26 17:16   5 UR5ZZ        KV   3 ZP\r\n"
            "\r\n"
            " 80CW  19-Dec-26 17:40   7 ok1xyz       kv   2 pr\r\n");
  writeFile(dir.file("B.LOG"),
            " 40SSB 07-Mar-09 09:59  12 SP5ABC       KV  40 WA\n"
            " 20RTY 19-Dec-26 21:00 100 DL1ABC       KV 123 NW\n"
            " 15SSB 19-Dec-26 17:31  20 DL2ABC       KV   9 NW\n"
            " 10SSB 19-Dec-26 17:30   5 UR5ZZ        KV  99 ZP\n"
            "160CW  19-Dec-26 21:50  14 ER1AB        KV   8\n"
            "End of log");
  const RunResult r = runQuorvant(dir.path, {"A.LOG", "B.LOG"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.console;
  const std::string header =
      "START-OF-LOG: 2.0\n"
      "ARRL-SECTION:\n"
      "CONTEST: \n"
      "CALLSIGN: QY2BB       \n"
      "CATEGORY: SINGLE-OP\n";
  const std::string qsos =
      "OPERATORS: \n"
      "CLUB: \n"
      "NAME: Op\n"
      "CREATED-BY: SOLVIRAN v1.00\n"
      "QSO:  1800 PH 2026-12-19 1702 QY2BB         KV  001    UR5ZZ         ZP  001\n"
      "QSO:  1800 PH 2026-12-19 1715 QY2BB         KV  004    UR5ZZ         ZP  003\n"
      "QSO:  3500 CW 2026-12-19 1740 QY2BB         KV  007    OK1XYZ        PR  002\n"
      "QSO:  7000 PH 2009-03-07 0959 QY2BB         KV  012    SP5ABC        WA  040\n"
      "QSO: 14000 RTY 2026-12-19 2100 QY2BB         KV  100    DL1ABC        NW  123\n"
      "QSO: 21000 PH 2026-12-19 1731 QY2BB         KV  020    DL2ABC        NW  009\n"
      "QSO: 28000 PH 2026-12-19 1730 QY2BB         KV  005    UR5ZZ         ZP  099\n"
      "QSO:  1800 CW 2026-12-19 2150 QY2BB         KV  014    ER1AB             008\n"
      "END-OF-LOG:\n";
  const std::string cabrillo = readFile(dir.file("QY2BB.cbr"));
  ASSERT_EQ(cabrillo.substr(0, header.size() + 5), crlf(header).substr(0, header.size() + 5));
  const std::size_t claimed = cabrillo.find("CLAIMED-SCORE: ");
  ASSERT_NE(claimed, std::string::npos);
  const std::size_t after = cabrillo.find("\r\n", claimed) + 2;
  EXPECT_EQ(cabrillo.substr(after), crlf(qsos));
}

// The QSO lines of a Cabrillo log, in their order.
std::string qsoLinesOf(const std::string& cabrillo) {
  std::string lines;
  for (std::size_t at = 0; (at = cabrillo.find("QSO: ", at)) != std::string::npos;) {
    const std::size_t end = cabrillo.find("\r\n", at) + 2;
    lines += cabrillo.substr(at, end - at);
    at = end;
  }
  return lines;
}

TEST(CabrilloRun, MoreLinesThanTheScoringPassKeeps) {
  // A night whose Cabrillo lines take more than the 24 MiB the scoring pass
  // keeps of them: the rest come from a second pass over the joined log. A
  // QSO's line depends on that QSO alone, so the two halves of the night run
  // apart give the same lines in the same order.
  const std::string country = readFile(realCountryFile());
  qvbench::LogShape shape;
  shape.qsos = 340000;
  shape.seed = 7;
  const std::string log = qvbench::generateLog(shape, qvbench::prefixesOfCountryFile(country));
  std::size_t half = log.find("\r\n", log.size() / 2) + 2;
  const std::string settings = "mycall=QY2BB\r\nmask=" + shape.mask + "\r\n";
  std::string lines[3];
  const std::string parts[3] = {log, log.substr(0, half), log.substr(half)};
  for (int i = 0; i < 3; ++i) {
    TempDir dir;
    writeFile(dir.file("QUORVANT.INI"), settings);
    writeFile(dir.file("CTY.DAT"), country);
    writeFile(dir.file("N.LOG"), parts[i]);
    const RunResult r = runQuorvant(dir.path, {"N.LOG"});
    ASSERT_EQ(r.exitCode, 0) << i << ": " << r.out << r.console;
    lines[i] = qsoLinesOf(readFile(dir.file("QY2BB.cbr")));
  }
  ASSERT_GT(lines[0].size(), std::size_t{24} << 20);
  EXPECT_TRUE(lines[0] == lines[1] + lines[2]) << firstDifference(lines[0], lines[1] + lines[2]);
}

}  // namespace
}  // namespace qvtest
