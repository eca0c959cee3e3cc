// Strings kept once each under a dense index. The texts live in chunks
// that never move, so a view of one stays valid for the table's life; a
// lookup costs one hash and, mostly, one compare, and adding a string
// allocates only when a chunk or the table fills.
#pragma once

#include <cstdint>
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
    if (slots_.empty())
      return absent;
    size_t h = hashtext(s);
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      uint32_t e = slots_[i];
      if (e == 0)
        return absent;
      const entry& en = entries_[e - 1];
      if (en.hash == h && en.text.size() == s.size() && sametext(en.text.data(), s.data(), s.size()))
        return e - 1;
    }
  }

  // The index of the text, and yes when it was added now.
  std::pair<uint32_t, bool> add(std::string_view s) {
    if ((entries_.size() + 1) * 2 > slots_.size())
      grow();
    size_t h = hashtext(s);
    size_t i = h & mask_;
    for (;; i = (i + 1) & mask_) {
      uint32_t e = slots_[i];
      if (e == 0)
        break;
      const entry& en = entries_[e - 1];
      if (en.hash == h && en.text.size() == s.size() && sametext(en.text.data(), s.data(), s.size()))
        return {e - 1, false};
    }
    entries_.push_back(entry{keep(s), h});
    slots_[i] = uint32_t(entries_.size());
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
    size_t n = slots_.empty() ? 64 : slots_.size() * 2;
    slots_.assign(n, 0);
    mask_ = n - 1;
    for (size_t e = 0; e < entries_.size(); e++) {
      size_t i = entries_[e].hash & mask_;
      while (slots_[i] != 0)
        i = (i + 1) & mask_;
      slots_[i] = uint32_t(e + 1);
    }
  }

  std::vector<entry> entries_;
  std::vector<uint32_t> slots_;  // entry index + 1, or 0 for an empty slot
  size_t mask_ = 0;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* next_ = nullptr;
  size_t room_ = 0;
};
