// The fatal exit and allocation that never hands a failure back.
#pragma once

#include <cstddef>

[[noreturn]] void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

void* docalloc(size_t count, size_t size);
char* dodup(const char* text);

// Makes a failed allocation anywhere else (a container growing, operator
// new) end the run with "domalloc: memoria insuficiente".
void allocinit();
