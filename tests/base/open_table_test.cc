#include "base/open_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace qv {
namespace {

struct Named {
  std::uint32_t key = 0;
  std::uint32_t value = 0;
};

// Hashes chosen to meet: many keys share their low bits (one probe run), and
// some share the 16 bits of the tag too, so only the slot itself tells them apart.
std::uint64_t hashOf(std::uint32_t key, int shape) {
  switch (shape) {
    case 0:  // well mixed
      return (key + 1) * 0x9E3779B97F4A7C15ull;
    case 1:  // one run of probes
      return static_cast<std::uint64_t>(key) << 20;
    default:  // equal tags and runs for pairs of keys
      return static_cast<std::uint64_t>(key / 2) << 48 | (key / 2) << 4;
  }
}

TEST(OpenTable, FindsEveryKeyAddedThroughGrowth) {
  for (int shape = 0; shape < 3; ++shape) {
    OpenTable<Named> table(4);
    std::map<std::uint32_t, std::uint32_t> added;
    for (std::uint32_t key = 0; key < 3000; key += 3) {
      bool isNew = false;
      Named& slot = table.findOrAdd(
          hashOf(key, shape), [&](const Named& n) { return n.key == key; }, Named{key, key * 7},
          isNew, [shape](const Named& n) { return hashOf(n.key, shape); });
      ASSERT_TRUE(isNew) << key;
      EXPECT_EQ(slot.value, key * 7);
      added[key] = key * 7;
    }
    EXPECT_EQ(table.size(), added.size()) << shape;
    for (std::uint32_t key = 0; key < 3000; ++key) {
      const Named* found =
          table.find(hashOf(key, shape), [&](const Named& n) { return n.key == key; });
      const auto it = added.find(key);
      if (it == added.end()) {
        EXPECT_EQ(found, nullptr) << shape << " " << key;
      } else {
        ASSERT_NE(found, nullptr) << shape << " " << key;
        EXPECT_EQ(found->value, it->second);
      }
    }
    // A key there already is found, not added again, and keeps its slot.
    bool isNew = true;
    Named& again = table.findOrAdd(
        hashOf(300, shape), [](const Named& n) { return n.key == 300; }, Named{300, 1}, isNew,
        [shape](const Named& n) { return hashOf(n.key, shape); });
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again.value, 2100u);
    EXPECT_EQ(table.size(), added.size());
  }
}

TEST(OpenTable, EmptyTableFindsNothing) {
  const OpenTable<Named> table(8);
  EXPECT_EQ(table.find(0, [](const Named&) { return true; }), nullptr);
  EXPECT_EQ(table.size(), 0u);
}

}  // namespace
}  // namespace qv
