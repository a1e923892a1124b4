// The Cabrillo 2.0 log: a header from the settings and the claimed score, one
// "QSO: " line for every QSO line of the logs, and "END-OF-LOG:".
#pragma once

#include <cstdint>
#include <string>

#include "base/line_file.h"
#include "base/path_name.h"
#include "decode/fields.h"
#include "settings/settings.h"

namespace qv {

// Creates the Cabrillo file `name` on `out` and writes the header through its
// CREATED-BY line, claiming `score`.
void writeCabrilloHeader(LineFile& out, const PathName& name, const Settings& s,
                         std::int32_t score);

// Ten texts of at most 255 characters and fewer than 40 more.
inline constexpr std::size_t kQsoLineRoom = 10 * kMaxText + 40;

// Appends the QSO line of `q`, worked by `myCall`, to the open Cabrillo file.
void writeQsoLine(LineFile& out, const QsoFields& q, const ShortText& myCall);
// The same line with its CR LF, appended to `lines`.
void appendQsoLine(std::string& lines, const QsoFields& q, const ShortText& myCall);
// The same line with its CR LF, put from `at`, where kQsoLineRoom bytes may be
// written; gives the place past it.
char* putQsoLineAt(char* at, const QsoFields& q, const ShortText& myCall);

// Writes "END-OF-LOG:" and closes the file.
void writeCabrilloTrailer(LineFile& out);

}  // namespace qv
