// The form of a log of the command line, told from its first line and its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

enum class LogForm : std::uint8_t { Dos, Adif, Cabrillo };

// How many of a log's first bytes are searched for the end of an ADIF header.
inline constexpr std::size_t kHeaderSearched = 65536;

// A Cabrillo log when `firstLine` (its leading blanks and tabs not counted)
// begins with "START-OF-LOG:" in any case; otherwise an ADIF log when it
// begins with "<", or `argument` ends in ".adi" or ".adif" in any case, or
// `firstBytes` (the log's first bytes, kHeaderSearched of them or fewer) hold
// "<EOH>" in any case (an export saved under another name); otherwise a log
// of the DOS logger.
LogForm formOfLog(std::string_view firstLine, std::string_view argument,
                  std::string_view firstBytes = {});

}  // namespace qv
