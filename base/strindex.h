// Strings kept once each under a dense index. The texts live in chunks
// that never move, so a view of one stays valid for the table's life; a
// lookup costs one hash and, mostly, one compare, and adding a string
// allocates only when a chunk or the table fills.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/hash.h"

class strindex {
 public:
  static constexpr uint32_t absent = UINT32_MAX;  // find: the text is not in the table

  uint32_t find(std::string_view s) const {
    if (cells_.empty())
      return absent;
    size_t h = hashtext(s);
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      const cell& c = cells_[i];
      if (c.id == 0)
        return absent;
      if (same(c, s))
        return c.id - 1;
    }
  }

  // The index of the text, and yes when it was added now.
  std::pair<uint32_t, bool> add(std::string_view s) { return add(s, hashtext(s)); }

  // The same, for a text whose hashtext is h; where the slot of each of
  // several texts is fetched first, their misses overlap.
  void fetch(size_t h) const {
    if (!cells_.empty())
      __builtin_prefetch(&cells_[h & mask_]);
  }
  std::pair<uint32_t, bool> add(std::string_view s, size_t h) {
    if ((entries_.size() + 1) * 2 > cells_.size())
      grow();
    size_t i = h & mask_;
    for (;; i = (i + 1) & mask_) {
      const cell& c = cells_[i];
      if (c.id == 0)
        break;
      if (same(c, s))
        return {c.id - 1, false};
    }
    entries_.push_back(entry{keep(s), h});
    cells_[i] = cellof(entries_.back().text, uint32_t(entries_.size()));
    return {uint32_t(entries_.size() - 1), true};
  }

  std::string_view text(uint32_t i) const { return entries_[i].text; }
  const char* cstr(uint32_t i) const { return entries_[i].text.data(); }
  size_t size() const { return entries_.size(); }

 private:
  struct entry {
    std::string_view text;
    size_t hash;
  };

  // A slot of the table holds the first bytes of its text, so that most
  // lookups, found or not, read one cache line: the tables are large and
  // asked at random, and between two lookups the reads of the files evict
  // them. Against a slot holding only the index (then the entry, then the
  // text, each a miss): 3.46 s against 3.78 s on bench's dense tree of
  // 100,000 sources, where the include names alone take 1.8 million
  // lookups.
  static constexpr size_t headsize = 24;
  struct alignas(32) cell {
    uint32_t id = 0;  // entry index + 1, or 0 for an empty slot
    uint32_t size = 0;
    char head[headsize];
  };

  static cell cellof(std::string_view t, uint32_t id) {
    cell c;
    c.id = id;
    c.size = uint32_t(t.size());
    memcpy(c.head, t.data(), std::min(t.size(), headsize));
    return c;
  }

  bool same(const cell& c, std::string_view s) const {
    if (c.size != s.size())
      return false;
    size_t n = std::min(s.size(), headsize);
    if (!sametext(c.head, s.data(), n))
      return false;
    return n == s.size() || sametext(entries_[c.id - 1].text.data() + n, s.data() + n, s.size() - n);
  }

  // Each text is kept with a NUL after it, so that a text can be handed
  // to the host as it is.
  std::string_view keep(std::string_view s) {
    if (room_ <= s.size()) {
      size_t n = std::max<size_t>(s.size() + 1, size_t(1) << 16);
      chunks_.push_back(std::unique_ptr<char[]>(new char[n]));  // not zeroed: pages are touched as used
      next_ = chunks_.back().get();
      room_ = n;
    }
    char* p = next_;
    if (!s.empty())
      memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    next_ += s.size() + 1;
    room_ -= s.size() + 1;
    return std::string_view(p, s.size());
  }

  void grow() {
    size_t n = cells_.empty() ? 64 : cells_.size() * 2;
    cells_.assign(n, cell());
    mask_ = n - 1;
    for (size_t e = 0; e < entries_.size(); e++) {
      size_t i = entries_[e].hash & mask_;
      while (cells_[i].id != 0)
        i = (i + 1) & mask_;
      cells_[i] = cellof(entries_[e].text, uint32_t(e + 1));
    }
  }

  std::vector<entry> entries_;
  std::vector<cell> cells_;
  size_t mask_ = 0;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* next_ = nullptr;
  size_t room_ = 0;
};
