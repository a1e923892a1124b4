// A small table of three-character codes, each found in one probe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

// Three characters as one number, to compare codes at a stroke; texts of
// another length give a number no three characters give.
constexpr std::uint32_t packCode(std::string_view s) {
  if (s.size() != 3) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16;
}

// The slot of a code is a multiplicative hash of the packed code. The
// multipliers of the tables were picked so that no two codes share a slot;
// building a table checks it.
template <std::size_t Slots>
struct CodeIndex {
  std::uint32_t packed[Slots];
  std::uint8_t number[Slots];  // 1-based place in the list; 0 for an empty slot
  std::uint32_t multiplier;
  int shift;

  constexpr std::size_t slotOf(std::uint32_t code) const {
    return static_cast<std::uint32_t>(code * multiplier) >> shift;
  }
  // The place of `code` in the list, 1-based; 0 when it is none of them.
  constexpr int find(std::uint32_t code) const {
    const std::size_t slot = slotOf(code);
    return packed[slot] == code ? number[slot] : 0;
  }
};

template <std::size_t Slots, std::size_t N>
constexpr CodeIndex<Slots> makeCodeIndex(const std::string_view (&codes)[N],
                                         std::uint32_t multiplier, int shift) {
  CodeIndex<Slots> index{};
  index.multiplier = multiplier;
  index.shift = shift;
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint32_t code = packCode(codes[i]);
    const std::size_t slot = index.slotOf(code);
    if (index.number[slot] != 0) throw "two codes share a slot";  // no constant then
    index.packed[slot] = code;
    index.number[slot] = static_cast<std::uint8_t>(i + 1);
  }
  return index;
}

}  // namespace qv
