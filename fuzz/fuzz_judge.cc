// The judge on arbitrary QSO sequences: points are 0, 2, 10 or 12 as the rules
// allow, the score is the sum of the rows' points, the band counters add up,
// and the work file index answers as reading the whole file again does.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/stops.h"
#include "fuzz_support.h"
#include "scoring/judge.h"
#include "scoring/reference_work_file.h"
#include "scoring/run_totals.h"
#include "scoring/work_file.h"

using namespace qv;

namespace {

// One drawn QSO. judgeAll copies its fields into a QsoFields, except prefix and category, which
// judgeQso takes on their own.
struct Qso {
  int band;
  ShortText dateTime, callsign, rxCode, rxNumber, prefix, mode, category;
};

// The part of a verdict the checks need, with the remark as text so that it compares with plain
// literals.
struct Judged {
  std::uint8_t qsoPoints, regionPoints, pointsSum;
  std::string remark;
  bool operator==(const Judged&) const = default;
};

// Eight bytes a QSO: mostly values a log gives, now and then raw text.
std::vector<Qso> qsosOf(const std::uint8_t* data, std::size_t size) {
  // Each table has eight entries, so an index of three bits cannot leave it. Band 0 and the empty
  // texts are among the values drawn.
  static const int kBandsDrawn[] = {1, 2, 3, 4, 5, 6, 0, 1};
  static const char* kModes[] = {"PH", "CW", "RY", "CW", "PH", "", "SSB", "ph"};
  static const char* kPrefixes[] = {"UR", "SP", "DL", "????", "UA9", "", "UR1234", "*4U1V"};
  static const char* kCodes[] = {"KV", "ZP", "XX", "", "NW", "kv", "K", "ZPX"};
  std::vector<Qso> qsos;
  // Only whole groups of eight bytes count, up to 200 of them: 20 bytes give two QSOs and the last
  // four are ignored.
  for (std::size_t at = 0; at + 8 <= size && qsos.size() < 200; at += 8) {
    const std::uint8_t* b = data + at;
    Qso q;
    char dateTime[32];
    // With F as the high half of the first byte, the other seven bytes become the date and time as
    // they are. The same bytes still choose the remaining fields below.
    if ((b[0] & 0xF0) == 0xF0) {
      q.dateTime = ShortText(std::string_view(reinterpret_cast<const char*>(b + 1), 7));
    } else {
      // Four zero bytes give "2026-01-01 1500". Hours run from 15 to 24 and days to 31 in any
      // month, so times and dates that do not exist are drawn too.
      std::snprintf(dateTime, sizeof dateTime, "2026-%02d-%02d %02d%02d", 1 + b[0] % 12,
                    1 + b[1] % 31, 15 + b[2] % 10, b[3] % 60);
      q.dateTime = dateTime;
    }
    q.band = kBandsDrawn[b[4] & 7];
    q.mode = kModes[(b[4] >> 3) & 7];
    // Eight callsigns in all, so a long input must repeat them. Bit 7 chooses the padded width:
    // 0x83 gives "QQ3" and three blanks, 0x03 gives "QQ3" and nine.
    std::string call = "QQ" + std::to_string(b[5] % 8);
    call.resize((b[5] & 0x80) != 0 ? 6 : 12, ' ');
    q.callsign = call;
    // One byte serves three fields: bits 0 to 2 choose the code, bit 3 leaves out the number, and
    // bits 4 to 6 choose the prefix.
    q.rxCode = kCodes[b[6] & 7];
    q.rxNumber = (b[6] & 0x08) != 0 ? "" : "001";
    q.prefix = kPrefixes[(b[6] >> 4) & 7];
    q.category = (b[7] & 0x1F) == 0 ? "CHECKLOG" : "SINGLE-OP";
    qsos.push_back(q);
  }
  return qsos;
}

// Judges `qsos` through the index; every question asked of the work file is
// asked again of its lines once the pass is over (`contradicted` counts the
// answers they give otherwise).
std::vector<Judged> judgeAll(const std::vector<Qso>& qsos, RunTotals& totals,
                             std::size_t& contradicted) {
  // Emptied before the work file is set up, or lines from the previous input in the same folder
  // could answer this one's questions.
  const std::string workFileName = "$";
  qvfuzz::writeBytes(workFileName.c_str(), "");
  totals = RunTotals{};
  WorkFile workFile(systemFileSystem(), workFileName);
  CountedQsos counted;
  std::vector<qvtest::WorkFileQuestion> questions;
  std::vector<Judged> out;
  try {
    for (const Qso& qso : qsos) {
      QsoFields q;
      q.dateTime = qso.dateTime;
      q.band = qso.band;
      q.callsign = qso.callsign;
      q.txCode = "KV";
      q.txNumber = "001";
      q.rxCode = qso.rxCode;
      q.rxNumber = qso.rxNumber;
      q.mode = qso.mode;
      bool asked = false;
      // Asked before judgeQso, because the question must rest on the totals and counted QSOs as
      // they stand before this QSO changes them.
      const qvtest::WorkFileQuestion question =
          qvtest::askLikeTheJudge(counted, q, qso.prefix, totals, asked);
      if (asked) questions.push_back(question);
      const Verdict v = judgeQso(q, qso.prefix, qso.category, totals, counted);
      if (v.band != 0) openWorkFile(workFile);
      if (!v.workFileLine.empty()) appendWorkFileLine(workFile, v.workFileLine.view());
      out.push_back(Judged{v.qsoPoints, v.regionPoints, v.pointsSum,
                           std::string(remarkText(v.remark).view())});
    }
    // Closed first, so that the questions are put to the finished file.
    closeWorkFile(workFile);
    contradicted = qvtest::answersTheLinesContradict(workFileName, questions);
  } catch (const RunStop&) {
    QV_FUZZ_CHECK(false);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::enterScratchFolder();
  const std::vector<Qso> qsos = qsosOf(data, size);
  RunTotals totals;
  std::size_t contradicted = 0;
  const std::vector<Judged> fast = judgeAll(qsos, totals, contradicted);
  QV_FUZZ_CHECK(contradicted == 0);

  std::int64_t sum = 0;
  std::uint32_t counted = 0;
  for (const Judged& j : fast) {
    QV_FUZZ_CHECK(j.qsoPoints == 0 || j.qsoPoints == 2);
    QV_FUZZ_CHECK(j.regionPoints == 0 || j.regionPoints == 10);
    // Together with the next check this leaves 0, 2 and 12 as the possible sums, since region
    // points never come without QSO points.
    QV_FUZZ_CHECK(j.pointsSum == j.qsoPoints + j.regionPoints);
    QV_FUZZ_CHECK(j.regionPoints == 0 || j.qsoPoints == 2);
    // A remark and QSO points exclude each other: a row without points must say why, and a row
    // with points must have no remark.
    QV_FUZZ_CHECK((j.qsoPoints == 2) == j.remark.empty());
    QV_FUZZ_CHECK(j.remark.empty() || j.remark == "CHK" || j.remark == "TT" ||
                  j.remark == ">15SKIP" || j.remark == "<5MIN" || j.remark == "<30MIN");
    sum += j.pointsSum;
    counted += j.qsoPoints == 2;
  }
  QV_FUZZ_CHECK(totals.score == sum);
  QV_FUZZ_CHECK(sumOfSix(totals.qsosPerBand) == counted);
  QV_FUZZ_CHECK(static_cast<std::int64_t>(sumOfSix(totals.pointsPerBand)) == sum);
  // Rows without points count here too, unlike in the band counters above.
  QV_FUZZ_CHECK(totals.rowsDone == qsos.size());
  QV_FUZZ_CHECK(totals.lastBand >= 0 && totals.lastBand <= 6);
  return 0;
}
