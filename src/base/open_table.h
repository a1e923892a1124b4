// An open-addressing hash table of slots, for the program's two large
// look-ups (the country file's prefixes, the work file's keys). The caller
// gives every key's 64-bit hash, its bits well mixed, and says which slot
// holds the key. Linear probing runs over a compact array of tags (16 bits of
// the hash, 0 for an empty slot) that stays in the cache; only a slot whose
// tag matches is looked at. The table grows to twice its size when half full;
// the caller then gives the hash of each slot again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/parallel.h"

namespace qv {

// Storage whose elements are left as they are made (no zeroing) where their
// type allows it: slots and hashes are written before they are read.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  explicit UnsetAllocator(const UnsetAllocator<U>&) {}
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

template <typename Slot>
class OpenTable {
 public:
  // `firstSize`, a power of two: the slots at the first growth.
  explicit OpenTable(std::size_t firstSize) : firstSize_(firstSize) {}

  std::size_t size() const { return used_; }

  // The slot of hash `h` that `same` accepts; nullptr when there is none.
  template <typename Same>
  const Slot* find(std::uint64_t h, Same&& same) const {
    if (tags_.empty()) return nullptr;
    const std::uint16_t tag = tagOf(h);
    for (std::size_t i = h & mask_; tags_[i] != 0; i = (i + 1) & mask_) {
      if (tags_[i] == tag && same(slots_[i])) return &slots_[i];
    }
    return nullptr;
  }

  // Asks the processor to bring the first slot of hash `h` into its
  // caches, for a look-up soon after: a look-up of a large table waits for
  // memory, and several asked for at once wait together.
  void prefetch(std::uint64_t h) const {
    if (tags_.empty()) return;
    prefetchLine(tags_.data() + (h & mask_));
    prefetchLine(slots_.data() + (h & mask_));
  }

  // The slot of hash `h` that `same` accepts, or a new one, `made`, when there
  // is none (`added` tells which). A table that grows asks `hashOf` the hash
  // of each slot it holds, and throws std::bad_alloc when it finds no memory.
  template <typename Same, typename HashOf>
  Slot& findOrAdd(std::uint64_t h, Same&& same, const Slot& made, bool& added, HashOf&& hashOf) {
    if (2 * (used_ + 1) > tags_.size()) grow(hashOf);
    const std::uint16_t tag = tagOf(h);
    std::size_t i = h & mask_;
    for (; tags_[i] != 0; i = (i + 1) & mask_) {
      if (tags_[i] == tag && same(slots_[i])) {
        added = false;
        return slots_[i];
      }
    }
    tags_[i] = tag;
    slots_[i] = made;
    ++used_;
    added = true;
    return slots_[i];
  }

 private:
  static std::uint16_t tagOf(std::uint64_t h) { return static_cast<std::uint16_t>((h >> 48) | 1u); }

  template <typename HashOf>
  void grow(HashOf&& hashOf) {
    const std::size_t size = tags_.empty() ? firstSize_ : 2 * tags_.size();
    std::vector<std::uint16_t> tags(size, 0);
    std::vector<Slot, UnsetAllocator<Slot>> slots(size);
    const std::size_t mask = size - 1;
    for (std::size_t o = 0; o < tags_.size(); ++o) {
      if (tags_[o] == 0) continue;
      std::size_t i = hashOf(slots_[o]) & mask;
      while (tags[i] != 0)
        i = (i + 1) & mask;
      tags[i] = tags_[o];
      slots[i] = slots_[o];
    }
    tags_.swap(tags);
    slots_.swap(slots);
    mask_ = mask;
  }

  std::size_t firstSize_;
  std::vector<std::uint16_t> tags_;
  std::vector<Slot, UnsetAllocator<Slot>> slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

}  // namespace qv
