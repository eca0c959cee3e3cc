// Reading files and testing existence on POSIX, on paths mapped to the
// host.
#include <cerrno>
#include <cstring>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/fault.h"
#include "host/files.h"
#include "host/host.h"
#include "host/map-posix.h"

namespace {

// The kind is asked of the file as opened, before any byte of it is used:
// what the directory's listing said of it may be stale by now, since
// another program can put a FIFO or a device in its place (a FIFO's bytes
// would pass for the header's, and /dev/zero would be read until memory
// runs out). Only a regular file is read; its size is a hint for the
// buffer (filebuf::room) and for the end (filebuf::ended).
readstatus readfd(int fd, filebuf& out) {
  struct stat st;
  if (fstat(fd, &st) != 0)
    return readstatus::cantread;
  if (!S_ISREG(st.st_mode))
    return readstatus::cantopen;
  out.len = 0;
  out.grow(st.st_size > 0 ? size_t(st.st_size) + 1 : 4096);
  for (;;) {
    size_t want = out.room();
    ssize_t n = readfails() ? -1 : read(fd, out.data.get() + out.len, want);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      out.len = 0;
      return readstatus::cantread;
    }
    if (n == 0)
      return readstatus::ok;
    out.len += size_t(n);
    if (out.ended(uint64_t(st.st_size)))
      return readstatus::ok;
  }
}

// Opens without blocking, so that a FIFO cannot hang the run, and follows
// links, as every lookup does.
}  // namespace

readstatus readhost(const char* host, filebuf& out) {
  int fd = openfails() ? -1 : open(host, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return readstatus::cantopen;
  readstatus r = readfd(fd, out);
  close(fd);
  return r;
}

void hostpath(std::string_view path, std::string& out) {
  mapped m;
  if (!mappath(path, m)) {
    hosttext(path, out);
    return;
  }
  out.assign(m.dir->hostdir).append(m.name);
}

// A listed regular file or directory exists; links and entries of unknown
// kind are asked about, so that a dangling link does not. A path too long
// for the host exists: whether anything is there cannot be known, and its
// open then fails with the caller's message, never passing for a missing
// file.
bool hostfind(std::string_view path, std::string* host) {
  mapped m;
  if (!probepath(path, path, m)) {
    if (host)
      hosttext(path, *host);
    return true;
  }
  if (m.missing)
    return false;
  bool known = m.entry && (m.entry->type == DT_REG || m.entry->type == DT_DIR);
  if (known && !host)
    return true;
  std::string p;
  p.reserve(m.dir->hostdir.size() + m.name.size());
  p.append(m.dir->hostdir).append(m.name);
  struct stat st;
  if (!known && !hoststat(p.c_str(), path, st))
    return false;
  if (host)
    *host = std::move(p);
  return true;
}

// A directory too long for the host is not known missing: the paths below
// it are too long too, and exist.
bool hostdirmissing(std::string_view dir, std::string_view who) {
  mapped m;
  return probepath(dir, who, m) && m.missing;
}

bool hostfileid(std::string_view path, fileid& id) {
  struct stat st;
  if (stat(hostpath(path).c_str(), &st) != 0)
    return false;
  id = fileid{uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return true;
}

void hostreset() {
  mapreset();
  absreset();
}
