// The country file reader with arbitrary files and callsigns: the table kept
// for the run answers every callsign as the line-by-line reading does.
#include <string>

#include "base/stops.h"
#include "country/country.h"
#include "country/reference_country.h"
#include "fuzz_support.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::enterScratchFolder();
  // The file, then "\n@@\n", then callsigns one a line.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find("\n@@\n");
  const std::string file = bytes.substr(0, split);
  std::string calls = split == std::string::npos ? "QA1\nUR5ZZ\n" : bytes.substr(split + 4);
  qvfuzz::writeBytes("CTY.DAT", file);
  CountryTable table;
  try {
    readCountryFile(systemFileSystem(), "cty.dat", table);
    int asked = 0;
    std::size_t at = 0;
    while (at <= calls.size() && asked < 8) {
      std::size_t end = calls.find('\n', at);
      if (end == std::string::npos) end = calls.size();
      const ShortText callsign(std::string_view(calls).substr(at, end - at));
      const ShortText kept = lookupCountry(table, callsign);
      QV_FUZZ_CHECK(kept == qvtest::lookupCountryByLines(systemFileSystem(), "cty.dat", callsign));
      at = end + 1;
      ++asked;
    }
  } catch (const RunStop&) {
    QV_FUZZ_CHECK(false);
  }
  return 0;
}
