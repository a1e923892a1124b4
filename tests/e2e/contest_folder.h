// The contest folder of the end-to-end tests: a fresh folder with the
// settings, the country file and the logs of a test, the program run in it,
// and its reports read back.
#pragma once

#include <string>
#include <vector>

#include "test_support.h"

namespace qvtest {

// The DOS logger's usual layout, as the example's settings give it.
inline const std::string kUsualMask = "111222 333333333 44444 555 666666666666 77 888 99";
// The settings of the station QY2BB with that mask.
inline const std::string kUsualSettings = "mycall=QY2BB\r\nmask=" + kUsualMask + "\r\n";
// A country file of one country, QQ, of every callsign that begins with QQ.
inline const std::string kOneCountry = std::string(69, ' ') + "QQ:\r\n    QQ;\r\n";

struct ContestFolder {
  TempDir dir;
  explicit ContestFolder(const std::string& settings = kUsualSettings,
                         const std::string& country = kOneCountry) {
    writeFile(dir.file("QUORVANT.INI"), settings);
    writeFile(dir.file("CTY.DAT"), country);
  }
  // The example's settings and country file.
  static std::string exampleFile(const std::string& name) {
    return readFile(sourceDir() + "/examples/" + name);
  }
  void put(const std::string& name, const std::string& bytes) const {
    writeFile(dir.file(name), bytes);
  }
  std::string read(const std::string& name) const { return readFile(dir.file(name)); }
  RunResult run(const std::vector<std::string>& args, const RunOptions& options = {}) const {
    return runQuorvant(dir.path, args, options);
  }
};

}  // namespace qvtest
