// What the shared reading (files.cc) takes from each host's own.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "host/host.h"

// The bytes of the file read last, in a buffer kept for the run: filling
// it costs no zeroing and no allocation once it is large enough.
struct filebuf {
  std::unique_ptr<char[]> data;
  size_t cap = 0;
  size_t len = 0;

  void grow(size_t n) {
    if (n <= cap)
      return;
    std::unique_ptr<char[]> d(new char[n]);
    if (len)
      memcpy(d.get(), data.get(), len);
    data = std::move(d);
    cap = n;
  }
};

// Reads the file at a host path whole into out, if it is a file that can
// be read: a regular file on POSIX, a disk file on Windows.
readstatus readhost(const char* host, filebuf& out);
