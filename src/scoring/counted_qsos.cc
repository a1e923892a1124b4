#include "scoring/counted_qsos.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "base/open_table.h"
#include "base/parallel.h"
#include "scoring/minute_stamp.h"
#include "scoring/work_file_line.h"

namespace qv {

namespace {

// A key of at most 18 characters, kept in place rather than on the heap and
// zero-filled, so that whole keys compare and hash as three 8-byte words.
// Keys put together in registers and through memory agree byte for byte
// only where the first character is the lowest byte of a word.
static_assert(std::endian::native == std::endian::little);
struct Key {
  std::uint64_t words[3];  // the length, then the characters, zero-filled
  Key() = default;
  explicit Key(std::string_view s) {
    const std::size_t n = std::min<std::size_t>(s.size(), 18);
    const char* c = s.data();
    // The two lengths the work file's columns give, put together in
    // registers (a whole run of a 20,000-QSO log: 1.3 % fewer instructions
    // than through memory, callgrind); the bytes of any other length go
    // through memory.
    if (n == 18) {
      const std::uint64_t a = load8(c), b = load8(c + 8), t = load2(c + 16);
      words[0] = 18 | a << 8;
      words[1] = a >> 56 | b << 8;
      words[2] = b >> 56 | t << 8;
      return;
    }
    if (n == 12) {
      const std::uint64_t a = load8(c), b = load4(c + 8);
      words[0] = 12 | a << 8;
      words[1] = a >> 56 | b << 8;
      words[2] = 0;
      return;
    }
    char bytes[24] = {};
    bytes[0] = static_cast<char>(n);
    if (n > 0) std::memcpy(bytes + 1, c, n);
    std::memcpy(words, bytes, sizeof words);
  }
  // Columns 1-5 and 18-24 of a line of at least 24 characters.
  static Key regionOf(const char* line) {
    static_assert(workline::kRegionFrontColumns == 5 && workline::kRegionBackColumns == 7);
    Key k;
    const std::uint64_t front = load8(line) & 0xFFFFFFFFFFull;  // 5 characters
    const std::uint64_t back =
        load8(line + workline::kRegionBackFrom - 1) & 0xFFFFFFFFFFFFFFull;  // 7 characters
    k.words[0] = 12 | front << 8 | back << 48;
    k.words[1] = back >> 16;
    k.words[2] = 0;
    return k;
  }
  static std::uint64_t load8(const char* c) {
    std::uint64_t w;
    std::memcpy(&w, c, 8);
    return w;
  }
  static std::uint64_t load4(const char* c) {
    std::uint32_t w;
    std::memcpy(&w, c, 4);
    return w;
  }
  static std::uint64_t load2(const char* c) {
    std::uint16_t w;
    std::memcpy(&w, c, 2);
    return w;
  }
  bool operator==(const Key& o) const {
    return words[0] == o.words[0] && words[1] == o.words[1] && words[2] == o.words[2];
  }
  std::uint64_t hash() const {
    std::uint64_t h = words[0] * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ words[1]) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ words[2]) * 0x94D049BB133111EBull;
    return h ^ (h >> 32);
  }
};

// Keys with a value each, in the order added; the open-addressing table holds
// each entry's number.
template <typename Value>
struct KeyedEntries {
  struct Entry {
    Key key;
    Value value;
  };
  // Entries stand in blocks that never move, so that growing copies nothing
  // and touches only the memory the entries take.
  static constexpr std::size_t kBlockShift = 11, kBlockSize = std::size_t{1} << kBlockShift;
  std::vector<std::unique_ptr<Entry[]>> blocks;
  std::size_t count = 0;
  OpenTable<std::uint32_t> table{4096};

  Entry& entry(std::size_t n) { return blocks[n >> kBlockShift][n & (kBlockSize - 1)]; }
  const Entry& entry(std::size_t n) const { return blocks[n >> kBlockShift][n & (kBlockSize - 1)]; }

  const Value* find(const Key& key) const {
    const std::uint32_t* n =
        table.find(key.hash(), [&](std::uint32_t at) { return entry(at).key == key; });
    return n == nullptr ? nullptr : &entry(*n).value;
  }
  // The value of `key`, made when the key is new (`added` tells which).
  Value& findOrAdd(const Key& key, bool& added) {
    const std::uint32_t n = table.findOrAdd(
        key.hash(), [&](std::uint32_t at) { return entry(at).key == key; },
        static_cast<std::uint32_t>(count), added,
        [&](std::uint32_t at) { return entry(at).key.hash(); });
    if (!added) return entry(n).value;
    if ((count & (kBlockSize - 1)) == 0) blocks.emplace_back(new Entry[kBlockSize]);
    Entry& e = entry(count++);
    e.key = key;
    e.value = Value{};
    return e.value;
  }
};

// The minute stamps of the lines of one repeat key: the first in place, any
// more in a sorted list of their own.
struct Stamps {
  std::int32_t first;
  std::uint32_t more;  // 1 + index into WorkFileIndex::moreStamps; 0 for none
};

bool within29(std::int32_t stamp, std::int32_t now) {
  return stamp >= now - 29 && stamp <= now + 29;
}

}  // namespace

// On lines of memory of its own: the counted QSOs of each band may be
// judged on a thread of their own.
struct alignas(kCacheLine) CountedQsos::Index {
  // Columns 1-18 of each line with the minute stamps of its columns 25-39.
  KeyedEntries<Stamps> stampsOfRepeatKey;
  std::vector<std::vector<std::int32_t>> moreStamps;
  // Columns 1-5 and 18-24 of each line.
  KeyedEntries<bool> regionKeys;
};

CountedQsos::CountedQsos() : index(std::make_unique<Index>()) {}
CountedQsos::~CountedQsos() = default;
CountedQsos::CountedQsos(CountedQsos&&) noexcept = default;
CountedQsos& CountedQsos::operator=(CountedQsos&&) noexcept = default;

WorkFileMatch matchOf(const CountedQsos& counted, const ShortText& repeatKey,
                      const ShortText& regionKey, std::int32_t now) {
  const CountedQsos::Index& s = *counted.index;
  WorkFileMatch m;
  // A key longer than the columns it is compared with matches no line.
  if (repeatKey.size() <= workline::kRepeatKeyColumns) {
    if (const Stamps* stamps = s.stampsOfRepeatKey.find(Key(repeatKey.view()))) {
      // A stamp within 29 minutes on either side.
      m.repeatWithin30Min = within29(stamps->first, now);
      if (!m.repeatWithin30Min && stamps->more != 0) {
        const std::vector<std::int32_t>& more = s.moreStamps[stamps->more - 1];
        const auto near = std::lower_bound(more.begin(), more.end(), now - 29);
        m.repeatWithin30Min = near != more.end() && *near <= now + 29;
      }
    }
  }
  if (regionKey.size() <= workline::kRegionKeyColumns)
    m.regionWorked = s.regionKeys.find(Key(regionKey.view())) != nullptr;
  return m;
}

void prefetchCounted(const CountedQsos& counted, std::string_view repeatKey,
                     std::string_view regionKey) {
  const CountedQsos::Index& s = *counted.index;
  if (repeatKey.size() <= workline::kRepeatKeyColumns)
    s.stampsOfRepeatKey.table.prefetch(Key(repeatKey).hash());
  if (regionKey.size() <= workline::kRegionKeyColumns)
    s.regionKeys.table.prefetch(Key(regionKey).hash());
}

void addCounted(CountedQsos& counted, const ShortText& line) {
  CountedQsos::Index& s = *counted.index;
  // `line` holds at most 255 characters, as a read of the line gives them back.
  Key region;
  if (line.size() >= workline::kRegionBackFrom + workline::kRegionBackColumns - 1) {
    region = Key::regionOf(line.chars);
  } else {
    char bytes[24];
    const std::string_view front = regionFrontOfLine(line), back = regionBackOfLine(line);
    if (!front.empty()) std::memcpy(bytes, front.data(), front.size());
    if (!back.empty()) std::memcpy(bytes + front.size(), back.data(), back.size());
    region = Key(std::string_view(bytes, front.size() + back.size()));
  }
  const std::int32_t stamp = minuteStampOf(whenOfLine(line));
  bool added = false;
  Stamps& stamps = s.stampsOfRepeatKey.findOrAdd(Key(repeatKeyOfLine(line)), added);
  if (added) {
    stamps.first = stamp;
  } else {
    if (stamps.more == 0) {
      s.moreStamps.emplace_back();
      stamps.more = static_cast<std::uint32_t>(s.moreStamps.size());
    }
    std::vector<std::int32_t>& more = s.moreStamps[stamps.more - 1];
    more.insert(std::upper_bound(more.begin(), more.end(), stamp), stamp);
  }
  s.regionKeys.findOrAdd(region, added);
}

}  // namespace qv
