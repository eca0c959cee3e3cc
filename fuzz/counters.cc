// The coverage counters of the whole program, as the linker bounds their
// section. This file is compiled without coverage: in an instrumented file
// these names would clash with the instrumentation's own.
#include <cstddef>
#include <cstdint>

#include "fuzz/entry.h"

extern "C" uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern "C" uint8_t __stop___sancov_cntrs[] __attribute__((weak));

uint8_t* coverage(size_t& n) {
  n = size_t(__stop___sancov_cntrs - __start___sancov_cntrs);
  return __start___sancov_cntrs;
}
