// The settings reader on arbitrary files: the stored callsign is empty or
// twelve characters without a-z, the category has no a-z, the lists hold at
// most ten lines, and the report names hold no "/" and no control byte.
#include <string>

#include "base/stops.h"
#include "fuzz_support.h"
#include "reports/report_names.h"
#include "settings/settings.h"

using namespace qv;

namespace {

bool hasLowerCase(const ShortText& s) {
  for (char c : s.view()) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::enterScratchFolder();
  qvfuzz::writeBytes("QUORVANT.INI", std::string(reinterpret_cast<const char*>(data), size));
  Settings s;
  try {
    s = readSettings(systemFileSystem(), "quorvant.ini");
  } catch (const RunStop&) {
    QV_FUZZ_CHECK(false);
  }
  QV_FUZZ_CHECK(s.myCall.empty() || s.myCall.size() == 12);
  QV_FUZZ_CHECK(!hasLowerCase(s.myCall));
  QV_FUZZ_CHECK(!hasLowerCase(s.category));
  QV_FUZZ_CHECK(s.addressCount <= 10 && s.commentCount <= 10);
  const PathName name = reportFileName(s.myCall, ".sum");
  for (char c : name.view())
    QV_FUZZ_CHECK(c != '/' && static_cast<unsigned char>(c) >= 32);
  QV_FUZZ_CHECK(name.view().ends_with(".sum"));
  return 0;
}
