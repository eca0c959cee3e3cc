// Mapping zarn paths to host paths, reading files and testing existence.
#include "host/dircache.h"
#include "host/host.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

bool hasdrive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'));
}

// Resolves one component under an already mapped host directory: the name
// as written when such an entry exists, else the first entry equal to it
// ignoring ASCII case, else the name as written (which then fails later).
std::string mapcomponent(const std::string& dir, std::string_view comp) {
  std::string p = dir;
  p.append(comp);
  struct stat st;
  if (comp == "." || comp == ".." || lstat(p.c_str(), &st) == 0)
    return p;
  dirlist* d = listdir(dir.empty() ? std::string() : dir);
  if (d) {
    auto it = d->bylower.find(asciilower(comp));
    if (it != d->bylower.end())
      return dir + d->entries[it->second].name;
  }
  return p;
}

std::unordered_map<std::string, std::string> dirmaps;

// Maps a directory text (drive gone, separators already '/', ending in '/'
// or empty) to its host form, remembering every prefix.
const std::string& mapdir(const std::string& d) {
  auto it = dirmaps.find(d);
  if (it != dirmaps.end())
    return it->second;
  std::string r;
  if (d.empty() || d == "/") {
    r = d;
  } else {
    size_t end = d.size() - 1;  // the trailing '/'
    size_t cut = d.rfind('/', end - 1);
    std::string parent = cut == std::string::npos ? std::string() : d.substr(0, cut + 1);
    std::string comp = d.substr(parent.size(), end - parent.size());
    const std::string& hp = mapdir(parent);
    r = comp.empty() ? hp : mapcomponent(hp, comp);
    r.push_back('/');
  }
  return dirmaps.emplace(d, std::move(r)).first->second;
}

readstatus readfd(int fd, std::string& out) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return readstatus::cantopen;
  out.resize(st.st_size > 0 ? size_t(st.st_size) + 1 : 4096);
  size_t len = 0;
  for (;;) {
    if (len == out.size())
      out.resize(out.size() * 2);
    ssize_t n = read(fd, out.data() + len, out.size() - len);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      out.clear();
      return readstatus::cantread;
    }
    if (n == 0) {
      out.resize(len);
      return readstatus::ok;
    }
    len += size_t(n);
  }
}

}  // namespace

std::string hostpath(std::string_view path) {
  if (hasdrive(path))
    path.remove_prefix(2);
  std::string p(path);
  for (char& c : p)
    if (c == '\\')
      c = '/';
  size_t cut = p.rfind('/');
  std::string dir = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
  std::string_view last = std::string_view(p).substr(dir.size());
  const std::string& hd = mapdir(dir);
  if (last.empty())
    return hd;
  return mapcomponent(hd, last);
}

// Opens without blocking so that a FIFO cannot hang the run; only regular
// files count as openable.
readstatus readplain(const char* path, std::string& out) {
  std::string hp = hostpath(path);
  int fd = open(hp.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return readstatus::cantopen;
  readstatus r = readfd(fd, out);
  close(fd);
  return r;
}

readstatus readtext(const char* path, std::string& out) {
  readstatus r = readplain(path, out);
  if (r == readstatus::ok)
    dostext(out);
  return r;
}

// DOS text mode: every CR is dropped and a Ctrl-Z ends the text.
void dostext(std::string& text) {
  if (const void* z = memchr(text.data(), 26, text.size()))
    text.resize(size_t(static_cast<const char*>(z) - text.data()));
  char* p = static_cast<char*>(memchr(text.data(), '\r', text.size()));
  if (!p)
    return;
  char* end = text.data() + text.size();
  char* w = p;
  for (; p < end; p++)
    if (*p != '\r')
      *w++ = *p;
  text.resize(size_t(w - text.data()));
}

bool hostexists(const char* path) {
  std::string hp = hostpath(path);
  struct stat st;
  return stat(hp.empty() ? "" : hp.c_str(), &st) == 0;
}
