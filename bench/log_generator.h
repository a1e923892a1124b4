// Realistic contest logs in the DOS logger's fixed-column layout, for the
// benchmark and for the tests that compare the program's fast paths with the
// plain ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvbench {

struct LogShape {
  int qsos = 1000;
  std::uint32_t seed = 1;
  // The column mask the lines are laid out by (the settings' "mask=").
  std::string mask = "111222 333333333 44444 555 666666666666 77 888 99";
  // Share of QSOs on 40, 20, 15 and 10 m; the rest are on 160 and 80 m.
  double otherBands = 0.05;
  // Chance that a QSO moves to the other band, and that it repeats a recent station.
  double bandChange = 0.12;
  double repeat = 0.06;
  // Share of clock hours in which the operator hops between the bands.
  double stormHours = 0.05;
  // Chance of a line cut short before the received code, of a made-up call of
  // no country, and of a header or comment line between QSO lines.
  double shortLine = 0.01;
  double unknownCall = 0.02;
  double otherLine = 0.02;
  // Lines between QSOs may be longer than 255 characters.
  bool longLines = false;
};

// Callsign prefixes to draw stations from: the plain alias prefixes of a
// country file (entries that are whole calls, "=...", are left out).
std::vector<std::string> prefixesOfCountryFile(const std::string& bytes);

// A log of `shape.qsos` QSO lines (plus header lines), CR LF line ends.
std::string generateLog(const LogShape& shape, const std::vector<std::string>& prefixes);

// The QSO lines of `log`, cut by `mask`, as an ADIF export of the same night:
// a header, then one record a QSO (BAND, MODE, QSO_DATE, TIME_ON, STX, CALL,
// STX_STRING, SRX, SRX_STRING).
std::string adifOfLog(const std::string& log, const std::string& mask);

}  // namespace qvbench
