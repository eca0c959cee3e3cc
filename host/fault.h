// Test-only seams. The test binary zarn_faulty (tests/faulty) is built with
// ZARN_FAULTY and makes chosen allocations, opens and reads fail; the
// fuzzing build (fuzz/) is built with ZARN_FUZZ and sees every exit. In
// zarn itself the answers are constants and the seams cost nothing.
#pragma once

#include <cstddef>

#ifdef ZARN_FAULTY
// Each call counts one allocation, open, read, directory open or directory
// read; yes when that one is to fail (one that fails sets errno). A read
// may also be made to return at most readlimit() bytes, 0 for no limit.
bool allocfails();
bool openfails();
bool readfails();
size_t readlimit();
bool opendirfails();
bool readdirfails();
#else
// clang-format off
constexpr bool allocfails() { return false; }
constexpr bool openfails() { return false; }
constexpr bool readfails() { return false; }
constexpr size_t readlimit() { return 0; }
constexpr bool opendirfails() { return false; }
constexpr bool readdirfails() { return false; }
// clang-format on
#endif

#ifdef ZARN_FUZZ
// Called with the status just before the process exits.
extern void (*exithook)(int status);
#endif
