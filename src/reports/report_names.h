// The names of the two report files, made from the stored callsign.
#pragma once

#include <string_view>

#include "base/path_name.h"
#include "base/short_text.h"

namespace qv {

// The 12 characters of `myCall` without their trailing blanks, every "/" and
// every byte below 32 replaced by "_", then `ending` (".sum" or ".cbr").
PathName reportFileName(const ShortText& myCall, std::string_view ending);

}  // namespace qv
