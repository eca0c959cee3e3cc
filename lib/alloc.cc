/*
 * Allocations here give usable memory or end the run through fatal, so callers need no null test.
 */
#include "lib/alloc.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/fault.h"
#include "host/host.h"

void fatal(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  hostfail(fmt, ap);
}

void* docalloc(size_t count, size_t size) {
  // One byte is asked for instead of none, so a null can only mean failure.
  if (count == 0 || size == 0)
    count = size = 1;
  void* p = allocfails() ? nullptr : calloc(count, size);
  if (!p)
    fatal("docalloc: memoria insuficiente");
  return p;
}

char* dodup(const char* text) {
  char* p = allocfails() ? nullptr : strdup(text);
  if (!p)
    fatal("dodup: memoria insuficiente");
  return p;
}

// Must not return, or operator new would try again.
static void nomemory() {
  fatal("domalloc: memoria insuficiente");
}

void allocinit() {
  std::set_new_handler(nomemory);
}
