// Logs of other loggers: the same night as a DOS logger's log, as an ADIF
// file and as a Cabrillo log gives the same reports; the program's own
// Cabrillo log read back gives them again; forms mix in one run.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/expected.h"
#include "test_support.h"

namespace qvtest {
namespace {

// The example's night without its QSO of a missing received code (a log of
// another form cannot carry half an exchange).
struct NightQso {
  const char* band;  // the DOS band code
  bool cw;
  const char* time;  // hhmm
  const char* call;
  int rxNumber;
  const char* rxCode;
};
const NightQso kNight[] = {
    {"160", false, "1702", "UR5ZZ", 1, "ZP"},  {"160", false, "1706", "UT7AA", 12, "ZP"},
    {"160", false, "1710", "sp9xyz", 5, "KR"}, {"160", false, "1715", "UR5ZZ", 3, "ZP"},
    {" 80", false, "1720", "DL1ABC", 7, "NW"}, {"160", false, "1722", "EW1AA", 9, "MI"},
    {" 80", true, "1740", "OK1XYZ", 2, "PR"},  {" 40", false, "1805", "SP5ABC", 4, "WA"},
    {" 80", false, "1910", "UR3AA", 11, "CH"}, {" 80", true, "2105", "UR5ZZ", 21, "KV"},
    {" 80", true, "2107", "UR4QQ", 33, "XX"},  {"160", true, "2130", "LY2AB", 15, "VL"},
    {"160", true, "2145", "QQ9ZZ", 6, "AB"},   {"160", true, "2210", "LY2AB", 16, "VL"},
};
constexpr int kNightQsos = 14;

std::string dosLine(const NightQso& q, int nr) {
  char line[96];
  std::snprintf(line, sizeof line, "%s%s 19-Dec-26 %.2s:%s %3d %-12s KV %3d %s\r\n", q.band,
                q.cw ? "CW " : "SSB", q.time, q.time + 2, nr, q.call, q.rxNumber, q.rxCode);
  return line;
}

std::string adifField(const std::string& name, const std::string& value) {
  return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// One QSO as a logger exports it; the fields and their case vary.
std::string adifRecord(const NightQso& q, int nr) {
  const std::string band = std::string(q.band) == "160"   ? "160m"
                           : std::string(q.band) == " 80" ? "80M"
                                                          : "40m";
  const std::string freq = std::string(q.band) == "160"   ? "1.830"
                           : std::string(q.band) == " 80" ? "3.55"
                                                          : "7.050";
  std::string r = adifField(nr % 2 ? "CALL" : "call", q.call);
  r += nr % 3 ? adifField("BAND", band) : adifField("FREQ", freq);
  r += adifField("MODE", q.cw ? "CW" : (nr % 2 ? "SSB" : "LSB"));
  r += adifField("QSO_DATE", "20261219") + "\r\n";
  r += adifField("TIME_ON", nr % 2 ? std::string(q.time) : std::string(q.time) + "00");
  r += adifField("STX", std::to_string(nr)) + adifField("STX_STRING", "KV");
  r += nr % 2 ? adifField("SRX_STRING",
                          (q.cw ? "599 " : "59 ") + std::to_string(q.rxNumber) + " " + q.rxCode)
              : adifField("SRX", std::to_string(q.rxNumber)) + adifField("SRX_STRING", q.rxCode);
  return r + adifField("COMMENT", "line one\r\nline <EOR> two") + "<EOR>\r\n";
}

std::string cabrilloLine(const NightQso& q, int nr) {
  const std::string freq = std::string(q.band) == "160"   ? "1830"
                           : std::string(q.band) == " 80" ? "3550"
                                                          : "7050";
  const std::string rst = q.cw ? "599" : "59";
  return "QSO: " + freq + (q.cw ? " CW" : " PH") + " 2026-12-19 " + q.time + " QY2BB " + rst + " " +
         std::to_string(nr) + " KV " + q.call + " " + rst + " " + std::to_string(q.rxNumber) + " " +
         q.rxCode + "\r\n";
}

enum class Form { Dos, Adif, Cabrillo };

// The QSOs [from, to) of the night in `form`.
std::string nightIn(Form form, int from = 0, int to = kNightQsos) {
  std::string log;
  if (form == Form::Dos) log = "QSO log of QY2BB\r\nBANDMODE DATE      TIME   NR CALL\r\n\r\n";
  if (form == Form::Adif)
    log = "Exported by a logger\r\n" + adifField("ADIF_VER", "3.1.4") + "<EOH>\r\n";
  if (form == Form::Cabrillo) log = "START-OF-LOG: 3.0\r\nCALLSIGN: QY2BB\r\nCONTEST: TEST\r\n";
  for (int i = from; i < to; ++i) {
    const NightQso& q = kNight[i];
    log += form == Form::Dos    ? dosLine(q, i + 1)
           : form == Form::Adif ? adifRecord(q, i + 1)
                                : cabrilloLine(q, i + 1);
  }
  if (form == Form::Dos) log += "End of log\r\n";
  if (form == Form::Cabrillo) log += "END-OF-LOG:\r\n";
  return log;
}

struct Night {
  TempDir dir;
  explicit Night(const std::string& settings = "") {
    writeFile(dir.file("QUORVANT.INI"),
              settings.empty() ? readFile(sourceDir() + "/examples/QUORVANT.INI") : settings);
    writeFile(dir.file("CTY.DAT"), readFile(sourceDir() + "/examples/CTY.DAT"));
  }
};

const std::string kBandWarning = "Band other than 160 m and 80 m in 1 QSO's, the first in ";

// Why the night's QSOs did not count, each cause's first QSO (by its number in
// the night) at the place `where` gives: the example's but for ER1AB, which
// the night leaves out.
std::string nightCauses(const std::function<std::string(int)>& where) {
  const auto line = [&](const char* cause, int qso) {
    return "Not counted " + std::string(cause) + " in 1 QSO's, the first in " + where(qso) + ".\n";
  };
  return line("(CHK): callsign not found in CTY.DAT", 13) +
         line("(CHK): received code not a region", 11) + line("(TT): phone outside period 1", 9) +
         line("(TT): CW outside period 3", 7) +
         line("(<5MIN): within 5 minutes of a band change", 6) +
         line("(<30MIN): a repeat within 30 minutes", 4);
}

// The reports of a run of the example's settings on the DOS log, as a run on
// ADIF or Cabrillo logs alone writes them: in the forms' mask, whose numbers
// have 4 columns where the example's have 3.
std::string inTheFormsMask(const std::string& report) {
  // A summary row's exchanges, and a Cabrillo line's numbers.
  const std::string rows = std::regex_replace(
      report, std::regex("([A-Z]{2})([0-9]{3}) ([A-Z]{2})([0-9]{3})"), "$010$2 $030$4");
  return std::regex_replace(rows, std::regex("  ([0-9]{3})(    |\r)"), "  0$1$2");
}

TEST(Forms, TheSameNightInEveryFormGivesTheSameReports) {
  struct Case {
    Form form;
    const char* log;
    std::string place;  // of the 40 m QSO
  } cases[] = {
      {Form::Dos, "NIGHT.LOG", "line 11 of NIGHT.LOG"},
      {Form::Adif, "NIGHT.TXT", "QSO 8 of NIGHT.TXT"},  // told by its first character
      {Form::Cabrillo, "night.cbr", "QSO 8 of night.cbr"},
  };
  std::string summary, cabrillo;
  for (const Case& c : cases) {
    Night n;
    std::string log = nightIn(c.form);
    // An ADIF file without a header: its first character tells its form.
    if (c.form == Form::Adif) log = log.substr(log.find("<EOH>") + 7);
    writeFile(n.dir.file(c.log), log);
    const RunResult r = runQuorvant(n.dir.path, {c.log});
    EXPECT_EQ(r.exitCode, 0) << c.log << r.out;
    // The example's score: its QSO of a missing received code counted nothing.
    // The DOS log's three header lines come before its QSOs.
    const std::string causes = nightCauses([&](int qso) {
      return c.form == Form::Dos ? "line " + std::to_string(qso + 3) + " of " + c.log
                                 : "QSO " + std::to_string(qso) + " of " + c.log;
    });
    EXPECT_EQ(r.console, kBanner + "14 QSO's done.\n" + kBandWarning + c.place + ".\n" + causes +
                             closingLine(76, 8, 14, true))
        << c.log;
    if (summary.empty()) {
      summary = readFile(n.dir.file("QY2BB.sum"));
      cabrillo = readFile(n.dir.file("QY2BB.cbr"));
      continue;
    }
    EXPECT_EQ(readFile(n.dir.file("QY2BB.sum")), inTheFormsMask(summary)) << c.log;
    EXPECT_EQ(readFile(n.dir.file("QY2BB.cbr")), inTheFormsMask(cabrillo)) << c.log;
  }
  // The example's rows but the one left out.
  EXPECT_NE(summary.find("  160 1702 UR5ZZ        KV001 ZP001   2  10  12  \r\n"),
            std::string::npos);
  EXPECT_NE(summary.find("   40 1805 SP5ABC       KV008 WA004   2  10  12  \r\n"),
            std::string::npos);
  EXPECT_NE(inTheFormsMask(summary).find("  160 1702 UR5ZZ        KV0001 ZP0001   2  10  12  \r\n"),
            std::string::npos);
  EXPECT_NE(inTheFormsMask(cabrillo).find("QSO:  1800 PH 2026-12-19 1702 QY2BB         KV  0001    "
                                          "UR5ZZ         ZP  0001\r\n"),
            std::string::npos);
}

TEST(Forms, TheProgramsOwnCabrilloLogReadBack) {
  Night first;
  writeFile(first.dir.file("NIGHT.LOG"), nightIn(Form::Dos));
  ASSERT_EQ(runQuorvant(first.dir.path, {"NIGHT.LOG"}).exitCode, 0);
  Night again;
  writeFile(again.dir.file("BACK.CBR"), readFile(first.dir.file("QY2BB.cbr")));
  const RunResult r = runQuorvant(again.dir.path, {"BACK.CBR"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(readFile(again.dir.file("QY2BB.sum")),
            inTheFormsMask(readFile(first.dir.file("QY2BB.sum"))));
  EXPECT_EQ(readFile(again.dir.file("QY2BB.cbr")),
            inTheFormsMask(readFile(first.dir.file("QY2BB.cbr"))));
  // Read back once more, the forms' own Cabrillo log gives its reports again.
  Night third;
  writeFile(third.dir.file("BACK.CBR"), readFile(again.dir.file("QY2BB.cbr")));
  ASSERT_EQ(runQuorvant(third.dir.path, {"BACK.CBR"}).exitCode, 0);
  EXPECT_EQ(readFile(third.dir.file("QY2BB.sum")), readFile(again.dir.file("QY2BB.sum")));
  EXPECT_EQ(readFile(third.dir.file("QY2BB.cbr")), readFile(again.dir.file("QY2BB.cbr")));
}

TEST(Forms, FormsMixInOneRun) {
  Night whole;
  writeFile(whole.dir.file("NIGHT.LOG"), nightIn(Form::Dos));
  ASSERT_EQ(runQuorvant(whole.dir.path, {"NIGHT.LOG"}).exitCode, 0);
  Night parts;
  writeFile(parts.dir.file("A.adif"), nightIn(Form::Adif, 0, 5));
  writeFile(parts.dir.file("B.LOG"), nightIn(Form::Dos, 5, 9));
  // Saved by a Windows editor: a byte-order mark, then the first "<".
  writeFile(parts.dir.file("C.ADI"),
            "\xEF\xBB\xBF" +
                nightIn(Form::Adif, 9, 11).substr(nightIn(Form::Adif, 9, 11).find("<EOH>") + 7));
  writeFile(parts.dir.file("D.CBR"), nightIn(Form::Cabrillo, 11, 14));
  // An ADIF export without a QSO, and a Ctrl-Z that ends one.
  writeFile(parts.dir.file("E.ADI"), "Exported\r\n<EOH>\r\n\x1a" + adifRecord(kNight[0], 1));
  const RunResult r = runQuorvant(parts.dir.path, {"A.adif", "B.LOG", "C.ADI", "D.CBR", "E.ADI"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // Each QSO's place in its part: A.adif holds QSOs 1-5, B.LOG 6-9 after
  // its three header lines, C.ADI 10 and 11, D.CBR 12-14.
  const std::string causes = nightCauses([](int qso) {
    if (qso <= 5) return "QSO " + std::to_string(qso) + " of A.adif";
    if (qso <= 9) return "line " + std::to_string(qso - 5 + 3) + " of B.LOG";
    if (qso <= 11) return "QSO " + std::to_string(qso - 9) + " of C.ADI";
    return "QSO " + std::to_string(qso - 11) + " of D.CBR";
  });
  EXPECT_EQ(r.console, kBanner + "14 QSO's done.\nNo QSO lines in E.ADI.\n" + kBandWarning +
                           "line 6 of B.LOG.\n" + causes + closingLine(76, 8, 14, true));
  EXPECT_EQ(readFile(parts.dir.file("QY2BB.sum")), readFile(whole.dir.file("QY2BB.sum")));
  EXPECT_EQ(readFile(parts.dir.file("QY2BB.cbr")), readFile(whole.dir.file("QY2BB.cbr")));
  EXPECT_EQ(readFile(parts.dir.file("QY2BB.html")), readFile(whole.dir.file("QY2BB.html")));
}

TEST(Forms, SettingsWithoutAMaskTakeTheMaskOfTheForms) {
  // No mask: an ADIF log's QSOs and the DOS log's lines are cut by the forms'
  // mask, "111222 333333333 44444 5555 666666666666 77 8888 99".
  Night n("mycall=QY2BB\r\n");
  writeFile(n.dir.file("A.ADI"), nightIn(Form::Adif, 0, 1));
  writeFile(n.dir.file("B.LOG"), "160SSB 19-Dec-26 17:06    2 UT7AA        KV   12 ZP\r\n");
  const RunResult r = runQuorvant(n.dir.path, {"A.ADI", "B.LOG"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.console, kBanner + "2 QSO's done.\n" + closingLine(14, 2, 2));
  const std::string summary = readFile(n.dir.file("QY2BB.sum"));
  EXPECT_NE(summary.find("  160 1702 UR5ZZ        KV0001 ZP0001"), std::string::npos) << summary;
  EXPECT_NE(summary.find("  160 1706 UT7AA        KV0002 ZP0012"), std::string::npos) << summary;
}

#ifndef _WIN32
TEST(Forms, InterruptInsideAnEndlessAdifField) {
  Night n;
  // An ADIF log by its name whose header never ends: the bytes of /dev/zero.
  ASSERT_EQ(::symlink("/dev/zero", n.dir.file("ZERO.ADI").c_str()), 0);
  RunOptions o;
  double waited = 0;
  o.whileRunning = [&](int pid) { waited = interruptOnceThere(pid, n.dir.file("common.log")); };
  const RunResult r = runQuorvant(n.dir.path, {"ZERO.ADI"}, o);
  EXPECT_EQ(r.exitCode, 255) << "after " << waited << " s";
  EXPECT_EQ(r.console, kBanner + "^C\n");
  EXPECT_FALSE(fileExists(n.dir.file("common.log")));
}
#else
QV_SKIPPED_TEST(Forms, InterruptInsideAnEndlessAdifField,
                "the endless log is /dev/zero and the interrupt is sent with kill")
#endif  // _WIN32

}  // namespace
}  // namespace qvtest
