// Test-only seams. The test binary zarn_faulty (tests/faulty) is built with
// ZARN_FAULTY and makes chosen allocations, opens and reads fail; the
// fuzzing build (fuzz/) is built with ZARN_FUZZ and sees every exit. In
// zarn itself the answers are constants and the seams cost nothing.
#pragma once

#ifdef ZARN_FAULTY
// Each call counts one allocation, open or read; yes when that one is to
// fail (an open or read that fails sets errno).
bool allocfails();
bool openfails();
bool readfails();
#else
constexpr bool allocfails() { return false; }
constexpr bool openfails() { return false; }
constexpr bool readfails() { return false; }
#endif

#ifdef ZARN_FUZZ
// Called with the status just before the process exits.
extern void (*exithook)(int status);
#endif
