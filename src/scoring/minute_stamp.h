// The minute stamp the contest rules measure time by.
// Pure, and never failing.
#pragma once

#include <cstdint>

#include "base/short_text.h"

namespace qv {

// month x 43200 + day x 1440 + hour x 60 + minute, read from the fixed
// columns of "yyyy-mm-dd hhmm"; a field that is no number reads as 0. Every
// month counts 30 days and the year is left out.
std::int32_t minuteStampOf(std::string_view dateTime);
inline std::int32_t minuteStampOf(const ShortText& dateTime) {
  return minuteStampOf(dateTime.view());
}
inline std::int32_t minuteStampOf(const char* dateTime) {
  return minuteStampOf(std::string_view(dateTime));
}

}  // namespace qv
