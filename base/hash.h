// The hash of the run's string tables. Most texts hashed are short names
// and paths, so it takes eight bytes a step and mixes once at the end.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

inline uint64_t hashmix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53u;
  h ^= h >> 33;
  return h;
}

inline uint64_t load64(const char* p) {
  uint64_t w;
  memcpy(&w, p, 8);
  return w;
}

inline uint64_t load32(const char* p) {
  uint32_t w;
  memcpy(&w, p, 4);
  return w;
}

// The bytes left after the last whole eight are read as the eight that end
// the text, or, in a text shorter than eight, by overlapping small loads:
// no loop and no call for the tail.
inline uint64_t hashtext(std::string_view s) {
  constexpr uint64_t k = 0x9e3779b97f4a7c15u;
  const char* p = s.data();
  size_t n = s.size();
  uint64_t h = n * k;
  if (n >= 8) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
      h = (h ^ load64(p + i)) * k;
      h ^= h >> 29;
    }
    if (n % 8 != 0)
      h = (h ^ load64(p + n - 8)) * k;
  } else if (n >= 4) {
    h = (h ^ (load32(p) | load32(p + n - 4) << 32)) * k;
  } else if (n > 0) {
    uint64_t w =
        uint64_t(uint8_t(p[0])) | uint64_t(uint8_t(p[n / 2])) << 8 | uint64_t(uint8_t(p[n - 1])) << 16;
    h = (h ^ w) * k;
  }
  return hashmix(h);
}

// Whether two texts of n bytes each are equal, short ones without a call.
inline bool sametext(const char* a, const char* b, size_t n) {
  if (n >= 8) {
    if (n > 24)
      return memcmp(a, b, n) == 0;
    if (n > 16 && load64(a + 8) != load64(b + 8))
      return false;
    return load64(a) == load64(b) && load64(a + n - 8) == load64(b + n - 8);
  }
  if (n >= 4)
    return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
  for (size_t i = 0; i < n; i++)
    if (a[i] != b[i])
      return false;
  return true;
}
