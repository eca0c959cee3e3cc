// What libFuzzer calls in each target, and the coverage counters the
// whole-run target hands back from its children (counters.cc).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

uint8_t* coverage(size_t& n);
