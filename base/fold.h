// Lower-casing a name and turning '\' into '/', eight bytes at a time. Every listed name, every name looked
// up in a listing and every path mapped goes through here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Words are loaded from memory with memcpy and their bytes read in memory
// order from the low end: dirsplit's count of leading zeros finds the last
// byte of a word only so.
static_assert(std::endian::native == std::endian::little,
              "the word-at-a-time code reads bytes little-end first");

// The eight bytes of w with each ASCII capital lowered: a byte whose top
// bit is clear and whose low seven bits lie in 'A'..'Z' gains 0x20. No sum
// carries out of its byte. This is lowerc (base/chars.h) on eight bytes at
// once; Fold.EveryByteEveryPlace holds the two to one rule.
inline uint64_t lowerword(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101;
  uint64_t low7 = w & (0x7f * ones);
  uint64_t fromA = low7 + (0x80 - 'A') * ones;
  uint64_t pastZ = low7 + (0x7f - 'Z') * ones;
  uint64_t upper = (fromA ^ pastZ) & ~w & (0x80 * ones);
  return w | upper >> 2;
}

// Writes f of each eight bytes at s to out, which may be s. Past eight
// bytes the last word is the last eight bytes, overlapping the word
// before, so f must change nothing it is given twice; fewer than eight go
// as one word, zero-filled.
template <class F>
inline void wordwise(const char* s, size_t n, char* out, F f) {
  if (n < 8) {
    uint64_t w = 0;
    for (size_t i = 0; i < n; i++)
      w |= uint64_t(uint8_t(s[i])) << (8 * i);
    w = f(w);
    for (size_t i = 0; i < n; i++)
      out[i] = char(w >> (8 * i));
    return;
  }
  for (size_t i = 0;; i += 8) {
    if (i + 8 > n)
      i = n - 8;
    uint64_t w;
    memcpy(&w, s + i, 8);
    w = f(w);
    memcpy(out + i, &w, 8);
    if (i + 8 == n)
      break;
  }
}

// Copies the n bytes at s lower-cased to out.
inline void lowercopy(const char* s, size_t n, char* out) {
  wordwise(s, n, out, lowerword);
}

// The bytes of t that are zero, each marked by its top bit: no sum carries
// out of its byte.
inline uint64_t zerobytes(uint64_t t) {
  constexpr uint64_t ones = 0x0101010101010101;
  return ~(((t & (0x7f * ones)) + 0x7f * ones) | t) & (0x80 * ones);
}

// The eight bytes of w with each '\' turned into '/'. The zero bytes of
// w ^ '\' mark the backslashes, shifted down to one 0x01 in each such byte
// and 0 elsewhere; times '\' ^ '/' that is '\' ^ '/' in those bytes alone,
// since no product of 0 or 1 carries into the next byte.
inline uint64_t slashword(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101;
  return w ^ (zerobytes(w ^ ('\\' * ones)) >> 7) * ('\\' ^ '/');
}

// The bytes of w that are '\' or '/', each marked by its top bit.
inline uint64_t sepbytes(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101;
  return zerobytes(w ^ ('\\' * ones)) | zerobytes(w ^ ('/' * ones));
}

// The length of the directory part of the n bytes at s: up to and with the
// last '\' or '/', 0 when there is none. The last name of a path is
// passed over eight bytes at a time. Unlike dirlength (base/pathkind.h),
// which is the rule of zarn's paths where a drive's ':' ends a directory,
// this splits a path for the host mapping, whose caller has taken the
// drive off already: a ':' later in a path is a byte of a host name.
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

// Copies the n bytes at s to out with each '\' turned into '/'.
inline void slashcopy(const char* s, size_t n, char* out) {
  wordwise(s, n, out, slashword);
}
