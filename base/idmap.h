// A map from pairs of indices (packed into 64 bits) to an index, in one
// flat table: no allocation per entry, one probe for most lookups. It is
// kept beside strindex, the table of texts, because its keys are numbers:
// a strindex would copy each key as text and compare it byte by byte.
#pragma once

#include <cstdint>
#include <vector>

#include "base/hash.h"

class idmap {
 public:
  // The value slot of the key, and yes when the key was added now, with
  // the value given.
  std::pair<uint32_t*, bool> add(uint64_t key, uint32_t value) {
    if ((count_ + 1) * 2 > slots_.size())
      grow();
    size_t i = slot(key);
    if (slots_[i].used)
      return {&slots_[i].value, false};
    slots_[i] = entry{key, value, true};
    count_++;
    return {&slots_[i].value, true};
  }

  // The value of the key, or null when it has none.
  const uint32_t* find(uint64_t key) const {
    if (slots_.empty())
      return nullptr;
    size_t i = slot(key);
    return slots_[i].used ? &slots_[i].value : nullptr;
  }

 private:
  struct entry {
    uint64_t key = 0;
    uint32_t value = 0;
    bool used = false;
  };

  size_t slot(uint64_t key) const {
    size_t mask = slots_.size() - 1;
    size_t i = size_t(hashmix(key)) & mask;
    while (slots_[i].used && slots_[i].key != key)
      i = (i + 1) & mask;
    return i;
  }

  void grow() {
    std::vector<entry> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    for (const entry& e : old)
      if (e.used)
        slots_[slot(e.key)] = e;
  }

  std::vector<entry> slots_;
  size_t count_ = 0;
};
