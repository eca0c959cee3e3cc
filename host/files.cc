// Mapping zarn paths to host paths, reading files and testing existence.
#include "host/dircache.h"
#include "host/fault.h"
#include "host/host.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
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
// ignoring ASCII case. The directory's listing answers both, so that a
// lookup costs no system call once the directory has been read.
hostfile mapcomponent(const hostfile& dir, std::string_view comp) {
  hostfile r{dir.path + std::string(comp), dir.missing, nullptr};
  if (dir.missing || comp == "." || comp == "..")
    return r;
  dirlist* d = listdir(dir.path);
  if (!d)
    return r;
  auto it = d->byname.find(comp);
  if (it == d->byname.end()) {
    it = d->bylower.find(asciilower(comp));
    if (it == d->bylower.end()) {
      r.missing = true;
      return r;
    }
    r.path = dir.path + d->entries[it->second].name;
  }
  r.entry = &d->entries[it->second];
  return r;
}

std::unordered_map<std::string, hostfile> dirmaps;

// Maps a directory text (drive gone, separators already '/', ending in '/'
// or empty) to its host form, remembering every prefix.
const hostfile& mapdir(const std::string& d) {
  auto it = dirmaps.find(d);
  if (it != dirmaps.end())
    return it->second;
  hostfile r;
  if (d.empty() || d == "/") {
    r.path = d;
  } else {
    size_t end = d.size() - 1;  // the trailing '/'
    size_t cut = d.rfind('/', end - 1);
    std::string parent = cut == std::string::npos ? std::string() : d.substr(0, cut + 1);
    std::string comp = d.substr(parent.size(), end - parent.size());
    const hostfile& hp = mapdir(parent);
    r = comp.empty() ? hp : mapcomponent(hp, comp);
    r.path.push_back('/');
    r.entry = nullptr;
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
    ssize_t n = readfails() ? -1 : read(fd, out.data() + len, out.size() - len);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      out.clear();
      return readstatus::cantread;
    }
    // A regular file gives less than asked only at its end, which spares
    // the read that would return nothing.
    bool short_ = size_t(n) < out.size() - len;
    len += size_t(n);
    if (n == 0 || short_) {
      out.resize(len);
      return readstatus::ok;
    }
  }
}

}  // namespace

hostfile mapfile(std::string_view path) {
  if (hasdrive(path))
    path.remove_prefix(2);
  std::string p(path);
  for (char& c : p)
    if (c == '\\')
      c = '/';
  // The host refuses a path this long whatever it names (a mapped path is
  // as long as its text), and mapping its every directory could take time
  // and memory without end.
  if (p.size() >= PATH_MAX)
    return hostfile{std::move(p), true, nullptr};
  size_t cut = p.rfind('/');
  std::string dir = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
  std::string_view last = std::string_view(p).substr(dir.size());
  const hostfile& hd = mapdir(dir);
  if (last.empty())
    return hd;
  return mapcomponent(hd, last);
}

std::string hostpath(std::string_view path) {
  return mapfile(path).path;
}

// Opens without blocking so that a FIFO cannot hang the run; only regular
// files count as openable.
readstatus readplain(const char* path, std::string& out) {
  std::string hp = hostpath(path);
  int fd = openfails() ? -1 : open(hp.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
  char* w = static_cast<char*>(memchr(text.data(), '\r', text.size()));
  if (!w)
    return;
  char* end = text.data() + text.size();
  for (char* r = w + 1; r < end;) {
    char* cr = static_cast<char*>(memchr(r, '\r', size_t(end - r)));
    size_t n = size_t((cr ? cr : end) - r);
    memmove(w, r, n);
    w += n;
    if (!cr)
      break;
    r = cr + 1;
  }
  text.resize(size_t(w - text.data()));
}

// A listed regular file or directory exists; links and entries of unknown
// kind are asked about, so that a dangling link does not.
bool hostexists(const char* path) {
  hostfile f = mapfile(path);
  if (f.missing)
    return false;
  if (f.entry && (f.entry->type == DT_REG || f.entry->type == DT_DIR))
    return true;
  struct stat st;
  return stat(f.path.c_str(), &st) == 0;
}
