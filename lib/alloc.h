// The fatal exit and allocation that never hands a failure back.
#pragma once

#include <cstddef>

[[noreturn]] void fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// domalloc is no longer called by the tool, whose blocks come from
// containers and operator new; failed allocations there end the run with
// its message (allocinit). It is kept, with its message, for the tests.
void* domalloc(size_t size);
void* docalloc(size_t count, size_t size);
char* dodup(const char* text);

// Makes a failed allocation anywhere else (a container growing, operator
// new) end the run as domalloc does.
void allocinit();
