// The fields of a QSO line, defined once: each field's mask digit, name and
// kind, and the columns a mask gives each of them. The decoder cuts a line by
// them, the readers of other loggers' logs write their QSOs into them, and
// the warnings name them.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/room.h"
#include "base/short_text.h"

namespace qv {

// The mask digits of the nine fields.
enum FieldDigit : int {
  kBandDigit = 1,
  kModeDigit,
  kDateDigit,
  kTimeDigit,
  kSentNumberDigit,
  kCallsignDigit,
  kSentCodeDigit,
  kReceivedNumberDigit,
  kReceivedCodeDigit,
};
inline constexpr int kFieldDigits = 9;

// A text is left-aligned in its columns and keeps its first characters; a
// number is right-aligned and keeps its last.
enum class FieldKind : std::uint8_t { Text, Number };

struct FieldInfo {
  std::string_view name;  // as the warnings name it
  FieldKind kind;
};

// By digit; entry 0 is none.
inline constexpr FieldInfo kFieldModel[kFieldDigits + 1] = {
    {"", FieldKind::Text},
    {"band", FieldKind::Text},
    {"mode", FieldKind::Text},
    {"date", FieldKind::Text},
    {"time", FieldKind::Text},
    {"sent number", FieldKind::Number},
    {"callsign", FieldKind::Text},
    {"sent code", FieldKind::Text},
    {"received number", FieldKind::Number},
    {"received code", FieldKind::Text},
};

// The columns of a mask, worked out once for a run: each field's columns in
// order, and the mask as runs of neighbouring columns of one digit, so that
// a line is cut with one copy per run.
struct MaskColumns {
  int length = 0;  // the mask's columns
  int width[kFieldDigits + 1] = {};
  std::uint8_t columns[kFieldDigits + 1][kMaxText] = {};
  bool together[kFieldDigits + 1] = {};  // a field's columns follow one another
  int callsignEnd = 0;                   // the columns up to the callsign's last

  struct Run {
    std::uint8_t start, length;  // 0-based column, number of columns
    std::uint8_t digit;
  } runs[kMaxText] = {};
  int count = 0;  // of runs
  // When no digit has more than one run: each digit's run (length 0 for
  // none), and the columns a line needs to hold all of them; whether no run
  // is longer than a whole move.
  bool oneRunEach = false;
  bool shortRuns = false;
  Run runOf[kFieldDigits + 1] = {};
  int lineColumns = 0;
};

MaskColumns columnsOf(const ShortText& mask);

// True for a mask that has columns for all nine fields.
bool hasEveryField(const ShortText& mask);

}  // namespace qv
