/*
 * Turns a mask into column tables in two passes, first column by column for each digit, then run
 * by run, and tells whether a mask has all nine digits.
 */
#include "contest/field_model.h"

#include <algorithm>

namespace qv {

MaskColumns columnsOf(const ShortText& mask) {
  MaskColumns m;
  m.length = mask.size();
  for (int i = 0; i < mask.size(); ++i) {
    const char c = mask.chars[i];
    if (c >= '1' && c <= '9') m.columns[c - '0'][m.width[c - '0']++] = static_cast<std::uint8_t>(i);
  }
  if (m.width[kCallsignDigit] > 0)
    m.callsignEnd = m.columns[kCallsignDigit][m.width[kCallsignDigit] - 1] + 1;
  // Columns are stored ascending, so a gap widens the span: columns 4, 5 and 7 give 7 - 4 = 3, not
  // 2.
  for (int d = 1; d <= kFieldDigits; ++d)
    m.together[d] =
        m.width[d] > 0 && m.columns[d][m.width[d] - 1] - m.columns[d][0] == m.width[d] - 1;
  for (int i = 0; i < mask.size();) {
    const char digit = mask.chars[i];
    int j = i + 1;
    while (j < mask.size() && mask.chars[j] == digit)
      ++j;
    if (digit >= '1' && digit <= '9') {
      m.runs[m.count++] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j - i),
                           static_cast<std::uint8_t>(digit - '0')};
    }
    i = j;
  }
  m.oneRunEach = true;
  m.shortRuns = true;
  for (int r = 0; r < m.count; ++r) {
    const MaskColumns::Run& run = m.runs[r];
    // A run has at least one column, so a nonzero length means the digit came before; runOf then
    // keeps the later run.
    if (m.runOf[run.digit].length != 0) m.oneRunEach = false;
    if (run.length > kMoveSlack) m.shortRuns = false;
    m.runOf[run.digit] = run;
    // Mask columns after the last digit are not counted, so this can be less than length.
    m.lineColumns = std::max(m.lineColumns, run.start + run.length);
  }
  return m;
}

bool hasEveryField(const ShortText& mask) {
  for (char digit = '1'; digit <= '9'; ++digit) {
    if (mask.view().find(digit) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace qv
