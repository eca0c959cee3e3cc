// The kind of each byte in a path or pattern, from a table: the scans for
// the last separator and for wildcards run over every source argument, and
// one load per byte beats a chain of compares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum : uint8_t { enddir = 1, wildchar = 2 };

inline constexpr std::array<uint8_t, 256> pathkinds = [] {
  std::array<uint8_t, 256> k{};
  k['\\'] = k['/'] = k[':'] = enddir;
  k['*'] = k['?'] = wildchar;
  return k;
}();

inline uint8_t pathkind(char c) {
  return pathkinds[uint8_t(c)];
}

// The length of the directory part: up to and with the last '\', '/' or
// ':', 0 when there is none. The host mapping splits paths with dirsplit
// (base/fold.h) instead, after it has taken the drive off.
inline size_t dirlength(std::string_view s) {
  size_t i = s.size();
  while (i > 0 && !(pathkind(s[i - 1]) & enddir))
    i--;
  return i;
}

inline bool haswild(std::string_view s) {
  for (char c : s)
    if (pathkind(c) & wildchar)
      return true;
  return false;
}
