// The fault plan of zarn_faulty, from the environment variable ZARN_FAULT:
// "alloc=N" makes the Nth allocation fail and "alloc=N+" every one from
// the Nth on; "open=", "read=", "opendir=" and "readdir=" do the same for
// file opens and reads and directory opens and reads, and a ",E" after
// the count gives the errno they fail with. "short=K" makes every read
// return at most K bytes.
// Allocations are those of domalloc, docalloc and dodup and every operator
// new once zarn has installed its handler for a failed one.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/fault.h"

namespace {

struct plan {
  const char* kind;
  long at = 0;  // 0: nothing fails
  bool onward = false;
  long count = 0;
  int error;

  plan(const char* k, int e) : kind(k), error(e) {
    const char* p = getenv("ZARN_FAULT");
    size_t n = strlen(kind);
    if (!p || strncmp(p, kind, n) != 0 || p[n] != '=')
      return;
    char* end;
    at = strtol(p + n + 1, &end, 10);
    onward = *end == '+';
    if (onward)
      end++;
    if (*end == ',')
      error = int(strtol(end + 1, nullptr, 10));
  }

  bool fails() {
    count++;
    if (at > 0 && (count == at || (onward && count > at))) {
      errno = error;
      return true;
    }
    return false;
  }
};

plan& allocplan() {
  static plan p("alloc", ENOMEM);
  return p;
}

}  // namespace

bool allocfails() {
  return allocplan().fails();
}

bool openfails() {
  static plan p("open", ENOENT);
  return p.fails();
}

bool readfails() {
  static plan p("read", EIO);
  return p.fails();
}

size_t readlimit() {
  static plan p("short", 0);
  return size_t(p.at);
}

bool opendirfails() {
  static plan p("opendir", EMFILE);
  return p.fails();
}

bool readdirfails() {
  static plan p("readdir", EIO);
  return p.fails();
}

// Before the handler is installed (static objects, before main) an
// allocation is not counted: zarn has not started and cannot report it.
void* operator new(size_t size) {
  for (;;) {
    std::new_handler h = std::get_new_handler();
    if (!(h && allocfails()))
      if (void* p = malloc(size ? size : 1))
        return p;
    if (!h)
      throw std::bad_alloc();
    h();
  }
}

void* operator new[](size_t size) {
  return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}

void operator delete(void* p) noexcept {
  free(p);
}

void operator delete[](void* p) noexcept {
  free(p);
}

// <new> declares the sized forms only where the compiler calls them (clang
// without -fsized-deallocation); they are replaced all the same.
void operator delete(void* p, size_t) noexcept;
void operator delete[](void* p, size_t) noexcept;

void operator delete(void* p, size_t) noexcept {
  free(p);
}

void operator delete[](void* p, size_t) noexcept {
  free(p);
}
