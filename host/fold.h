// Lower-casing a name, with a hash of the result or without, and turning
// '\' into '/', eight bytes at a time. Every listed name, every name looked
// up in a listing and every path mapped goes through here.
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
// a hash of them. Past eight bytes the last word is the last eight bytes,
// overlapping the word before: lowering twice changes nothing.
inline size_t lowerhash(const char* s, size_t n, char* out) {
  uint64_t h = foldmix(0, n);
  if (n < 8) {
    uint64_t w = 0;
    for (size_t i = 0; i < n; i++)
      w |= uint64_t(uint8_t(s[i])) << (8 * i);
    w = lowerword(w);
    for (size_t i = 0; i < n; i++)
      out[i] = char(w >> (8 * i));
    h = foldmix(h, w);
  } else {
    for (size_t i = 0;; i += 8) {
      if (i + 8 > n)
        i = n - 8;
      uint64_t w;
      memcpy(&w, s + i, 8);
      w = lowerword(w);
      memcpy(out + i, &w, 8);
      h = foldmix(h, w);
      if (i + 8 == n)
        break;
    }
  }
  h *= 0xff51afd7ed558ccd;
  return size_t(h ^ (h >> 32));
}

// Copies the n bytes at s lower-cased to out. The last word overlaps the
// one before, as in lowerhash.
inline void lowercopy(const char* s, size_t n, char* out) {
  if (n < 8) {
    for (size_t i = 0; i < n; i++)
      out[i] = s[i] >= 'A' && s[i] <= 'Z' ? char(s[i] + ('a' - 'A')) : s[i];
    return;
  }
  for (size_t i = 0;; i += 8) {
    if (i + 8 > n)
      i = n - 8;
    uint64_t w;
    memcpy(&w, s + i, 8);
    w = lowerword(w);
    memcpy(out + i, &w, 8);
    if (i + 8 == n)
      break;
  }
}

// The eight bytes of w with each '\' turned into '/'. A byte of t is zero
// exactly where w holds '\'; that byte, and only that one, gets 0x80 in
// zero, for no sum carries out of its byte.
inline uint64_t slashword(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101;
  uint64_t t = w ^ ('\\' * ones);
  uint64_t zero = ~(((t & (0x7f * ones)) + 0x7f * ones) | t) & (0x80 * ones);
  return w ^ (zero >> 7) * ('\\' ^ '/');
}

// The bytes of w that are '\' or '/', each marked by its top bit: a byte
// of t is zero exactly where w holds the character, as in slashword.
inline uint64_t sepbytes(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101;
  auto zero = [](uint64_t t) { return ~(((t & (0x7f * ones)) + 0x7f * ones) | t) & (0x80 * ones); };
  return zero(w ^ ('\\' * ones)) | zero(w ^ ('/' * ones));
}

// The length of the directory part of the n bytes at s: up to and with the
// last '\' or '/', 0 when there is none. The last name of a path is
// passed over eight bytes at a time.
inline size_t dirsplit(const char* s, size_t n) {
  size_t i = n;
  for (; i >= 8; i -= 8) {
    uint64_t w;
    memcpy(&w, s + i - 8, 8);
    if (uint64_t seps = sepbytes(w))
      return i - 8 + size_t(63 - __builtin_clzll(seps)) / 8 + 1;
  }
  while (i > 0 && s[i - 1] != '\\' && s[i - 1] != '/')
    i--;
  return i;
}

// Copies the n bytes at s to out with each '\' turned into '/'. The last
// word overlaps the one before, as in lowerhash.
inline void slashcopy(const char* s, size_t n, char* out) {
  if (n < 8) {
    for (size_t i = 0; i < n; i++)
      out[i] = s[i] == '\\' ? '/' : s[i];
    return;
  }
  for (size_t i = 0;; i += 8) {
    if (i + 8 > n)
      i = n - 8;
    uint64_t w;
    memcpy(&w, s + i, 8);
    w = slashword(w);
    memcpy(out + i, &w, 8);
    if (i + 8 == n)
      break;
  }
}
