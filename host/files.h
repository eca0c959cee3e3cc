// What the shared reading (files.cc) takes from each host's own.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "host/fault.h"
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

  // Room for the next read at the end: the buffer doubles when it is full.
  // A file's size is only a hint to start from: /proc and /sys report 0,
  // and network and FUSE file systems, and any read of 2 GiB or more, give
  // less than asked long before the end. A test may make every read short.
  size_t room() {
    if (len == cap)
      grow(cap * 2);
    size_t want = cap - len;
    return readlimit() && want > readlimit() ? readlimit() : want;
  }

  // The bytes have reached the size the file had when opened: that is its
  // end, and the read that would return nothing is saved, one call in five
  // per file. It is asked after a read that gave bytes, so a size of 0
  // (/proc), like one not reached (/sys, a short read of a network or
  // FUSE file system), leaves the end to that empty read.
  bool ended(uint64_t size) const { return len == size; }
};

// Reads the file at a host path whole into out, if it is a file that can
// be read: a regular file on POSIX, a disk file on Windows.
readstatus readhost(const char* host, filebuf& out);
