// A fuzz target's invariant: a failure names itself and aborts, which
// libFuzzer reports as a crash and saves the input for.
#pragma once

#include <cstdio>
#include <cstdlib>

#define check(ok) \
  ((ok) ? (void)0 : (fprintf(stderr, "check failed: %s (%s:%d)\n", #ok, __FILE__, __LINE__), abort()))
