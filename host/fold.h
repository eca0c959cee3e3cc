// Lower-casing a name eight bytes at a time, with a hash of the result.
// Every listed name and every name looked up in a listing goes through
// here, so it is worth doing a word at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The eight bytes of w with each ASCII capital lowered: a byte whose top
// bit is clear and whose low seven bits lie in 'A'..'Z' gains 0x20. No sum
// carries out of its byte.
inline uint64_t lowerword(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101;
  uint64_t low7 = w & (0x7f * ones);
  uint64_t fromA = low7 + (0x80 - 'A') * ones;
  uint64_t pastZ = low7 + (0x7f - 'Z') * ones;
  uint64_t upper = (fromA ^ pastZ) & ~w & (0x80 * ones);
  return w | upper >> 2;
}

inline uint64_t foldmix(uint64_t h, uint64_t w) {
  h = (h ^ w) * 0x9e3779b97f4a7c15;
  return h ^ (h >> 29);
}

// Writes the n bytes at s lower-cased to out, which may be s, and returns
// a hash of them.
inline size_t lowerhash(const char* s, size_t n, char* out) {
  uint64_t h = foldmix(0, n);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    memcpy(&w, s + i, 8);
    w = lowerword(w);
    memcpy(out + i, &w, 8);
    h = foldmix(h, w);
  }
  if (i < n) {
    uint64_t w = 0;
    for (size_t j = i; j < n; j++)
      w |= uint64_t(uint8_t(s[j])) << (8 * (j - i));
    w = lowerword(w);
    for (size_t j = i; j < n; j++)
      out[j] = char(w >> (8 * (j - i)));
    h = foldmix(h, w);
  }
  h *= 0xff51afd7ed558ccd;
  return size_t(h ^ (h >> 32));
}
