// The committee's check over a pair of logs made of arbitrary lines: the same
// results on one thread and on two, one line of results for each station,
// and each log's verdicts adding up to its QSOs.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/stops.h"
#include "check/check.h"
#include "check/csv_fields.h"
#include "fuzz_support.h"

using namespace qv;

namespace {

std::string checkInto(const char* out, unsigned threads) {
  CheckArgs args;
  args.logs = "LOGS";
  args.out = out;
  CheckMade made;
  try {
    runCheck(systemFileSystem(), args, "CTY.DAT", threads, made);
  } catch (const RunStop&) {
    QV_FUZZ_CHECK(false);
  }
  const std::string results = qvfuzz::readBytes((std::string(out) + "/results.csv").c_str());
  const std::string qsos = qvfuzz::readBytes((std::string(out) + "/qsos.csv").c_str());
  removeCheckOutput(systemFileSystem(), made);
  return results + qsos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::enterScratchFolder();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find("\n@@\n");
  const std::string first = bytes.substr(0, split);
  const std::string second = split == std::string::npos ? "" : bytes.substr(split + 4);
  std::filesystem::create_directories("LOGS");
  qvfuzz::writeBytes("CTY.DAT", std::string(69, ' ') + "QQ:\r\n    QQ;\r\n");
  qvfuzz::writeBytes("LOGS/a.cbr", "START-OF-LOG: 3.0\r\nCALLSIGN: QQ1A\r\n" + first);
  qvfuzz::writeBytes("LOGS/b.cbr", "START-OF-LOG: 3.0\r\nCALLSIGN: QQ2B\r\n" + second);
  const std::string one = checkInto("OUT1", 1);
  QV_FUZZ_CHECK(checkInto("OUT2", 2) == one);
  // The results: a header and the two stations, then the QSOs.
  std::stringstream lines(one);
  std::string line;
  std::getline(lines, line);
  for (const char* station : {"QQ1A", "QQ2B"}) {
    QV_FUZZ_CHECK(static_cast<bool>(std::getline(lines, line)));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = qvtest::csvFields(line);
    QV_FUZZ_CHECK(f.size() >= 14 && f[0] == station);
    long verdicts = 0;
    for (std::size_t i = f.size() - 7; i < f.size(); ++i)
      verdicts += std::stol(f[i]);
    QV_FUZZ_CHECK(verdicts == std::stol(f[f.size() - 11]));
  }
  QV_FUZZ_CHECK(std::getline(lines, line) && line.starts_with("call,qso,"));
  return 0;
}
