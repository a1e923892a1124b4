// The form of a log of the command line, told from its first line and its name.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

enum class LogForm : std::uint8_t { Dos, Adif, Cabrillo };

// A Cabrillo log when `firstLine` (its leading blanks and tabs not counted)
// begins with "START-OF-LOG:" in any case; otherwise an ADIF log when it
// begins with "<", or `argument` ends in ".adi" or ".adif" in any case;
// otherwise a log of the DOS logger.
LogForm formOfLog(std::string_view firstLine, std::string_view argument);

}  // namespace qv
