// Reading files and testing existence, on paths mapped to the host.
#include <cerrno>
#include <cstring>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/fault.h"
#include "host/host.h"
#include "host/map.h"

namespace {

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

filebuf lastread;

bool isregular(int fd, struct stat& st, readstatus& r) {
  r = readstatus::cantread;
  if (fstat(fd, &st) != 0)
    return false;
  r = readstatus::cantopen;
  return S_ISREG(st.st_mode);
}

// The size is only a hint: /proc and /sys report 0, and network and FUSE
// file systems, and any read of 2 GiB or more, give less than asked long
// before the end. The end is the read that returns nothing. A file its
// directory's listing showed as regular is not asked about again, unless
// it reads empty: something else put in its place, a FIFO, would read so.
readstatus readfd(int fd, bool listedfile, filebuf& out) {
  struct stat st;
  readstatus r;
  if (!listedfile && !isregular(fd, st, r))
    return r;
  out.len = 0;
  out.grow(listedfile ? 4096 : st.st_size > 0 ? size_t(st.st_size) + 1 : 4096);
  for (;;) {
    if (out.len == out.cap)
      out.grow(out.cap * 2);
    size_t want = out.cap - out.len;
    if (readlimit() && want > readlimit())
      want = readlimit();
    ssize_t n = readfails() ? -1 : read(fd, out.data.get() + out.len, want);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      out.len = 0;
      // A directory put in place of a listed file cannot be opened, as if
      // it had been listed so.
      return listedfile && !isregular(fd, st, r) ? r : readstatus::cantread;
    }
    if (n == 0)
      return out.len == 0 && listedfile && !isregular(fd, st, r) ? r : readstatus::ok;
    out.len += size_t(n);
  }
}

// Opens without blocking so that a FIFO cannot hang the run; only regular
// files count as openable. A name listed as a regular file is opened only
// if it is not a link now, so that what is read is what was listed.
readstatus readhost(const char* host, bool listedfile, filebuf& out) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (listedfile ? O_NOFOLLOW : 0);
  int fd = openfails() ? -1 : open(host, flags);
  if (fd < 0)
    return readstatus::cantopen;
  readstatus r = readfd(fd, listedfile, out);
  close(fd);
  return r;
}

bool islistedfile(const mapped& m) {
  return m.entry && m.entry->type == DT_REG;
}

}  // namespace

void hostpath(std::string_view path, std::string& out, bool* listedfile) {
  mapped m;
  if (listedfile)
    *listedfile = false;
  if (!mappath(path, m)) {
    hosttext(path, out);
    return;
  }
  if (listedfile)
    *listedfile = islistedfile(m);
  out.assign(m.dir->hostdir).append(m.name);
}

std::string hostpath(std::string_view path, bool* listedfile) {
  std::string p;
  hostpath(path, p, listedfile);
  return p;
}

readstatus readplain(const char* path, std::string& out) {
  readstatus r = readhost(hostpath(path).c_str(), false, lastread);
  out.assign(lastread.data.get(), lastread.len);
  return r;
}

readstatus readtext(const char* path, std::string& out) {
  std::string_view text;
  readstatus r = readhostfile(hostpath(path).c_str(), false, text);
  out.assign(text);
  dostext(out);
  return r;
}

readstatus readhostfile(const char* host, bool listedfile, std::string_view& out) {
  readstatus r = readhost(host, listedfile, lastread);
  if (r != readstatus::ok)
    lastread.len = 0;
  out = std::string_view(lastread.data.get(), lastread.len);
  return r;
}

// DOS text mode: every CR is dropped and a Ctrl-Z ends the text.
size_t dostext(char* text, size_t len) {
  if (const void* z = memchr(text, 26, len))
    len = size_t(static_cast<const char*>(z) - text);
  char* w = static_cast<char*>(memchr(text, '\r', len));
  if (!w)
    return len;
  char* end = text + len;
  for (char* r = w + 1; r < end;) {
    char* cr = static_cast<char*>(memchr(r, '\r', size_t(end - r)));
    size_t n = size_t((cr ? cr : end) - r);
    memmove(w, r, n);
    w += n;
    if (!cr)
      break;
    r = cr + 1;
  }
  return size_t(w - text);
}

void dostext(std::string& text) {
  text.resize(dostext(text.data(), text.size()));
}

// A listed regular file or directory exists; links and entries of unknown
// kind are asked about, so that a dangling link does not.
bool hostfind(std::string_view path, std::string* host, bool* listedfile) {
  mapped m;
  if (!probepath(path, path, m) || m.missing)
    return false;
  if (listedfile)
    *listedfile = islistedfile(m);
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

bool hostdirmissing(std::string_view dir, std::string_view who) {
  mapped m;
  return !probepath(dir, who, m) || m.missing;
}

bool hostexists(const char* path) {
  return hostfind(path, nullptr);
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
