// textToInt of arbitrary text against a reading of the rules written another
// way, and intToText read back.
#include <charconv>
#include <string>

#include "base/short_text.h"
#include "fuzz_support.h"

using namespace qv;

namespace {

// Reads blanks, one sign, an optional "$" for hexadecimal, then digits to the end; anything else
// gives 0. "-$10" gives -16.
std::int32_t expectedValue(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ')
    ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const bool hex = i < s.size() && s[i] == '$';
  if (hex) ++i;
  const std::string_view digits = s.substr(i);
  if (digits.empty()) return 0;
  for (char c : digits) {
    const bool ok =
        hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    if (!ok) return 0;
  }
  // Leading zeros do not count towards the size.
  const std::size_t first = digits.find_first_not_of('0');
  const std::string_view significant = first == std::string_view::npos ? "0" : digits.substr(first);
  // Longer numbers are out of range anyway, and this limit keeps `value` from overflowing. Ten
  // decimal digits can still be too large, which is tested below.
  if (significant.size() > (hex ? 8u : 10u)) return 0;
  unsigned long long value = 0;
  std::from_chars(significant.data(), significant.data() + significant.size(), value,
                  hex ? 16 : 10);
  if (hex) {
    // Hexadecimal digits are taken as a 32-bit pattern that wraps: "$FFFFFFFF" gives -1 and
    // "-$FFFFFFFF" gives 1.
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  // The negative side reaches one further: "-2147483648" is kept, "2147483648" gives 0. The
  // negation below is done in long long because 2147483648 does not fit 32 bits.
  if (value > (negative ? 2147483648ull : 2147483647ull)) return 0;
  return negative ? static_cast<std::int32_t>(-static_cast<long long>(value))
                  : static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ShortText text(std::string_view(reinterpret_cast<const char*>(data), size));
  QV_FUZZ_CHECK(text.size() <= 255);
  QV_FUZZ_CHECK(textToInt(text) == expectedValue(text.view()));
  if (size >= 5) {
    std::int32_t value;
    std::memcpy(&value, data, 4);
    const int width = data[4] % 40;
    const ShortText written = intToText(value, width);
    QV_FUZZ_CHECK(written.size() >= width);
    // Holds only if the padding stands in front, as a blank after the digits makes the text read
    // as 0.
    QV_FUZZ_CHECK(textToInt(written) == value);
  }
  return 0;
}
