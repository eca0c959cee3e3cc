// Mapping zarn paths to host paths, reading files and testing existence.
#include "host/dircache.h"
#include "host/fault.h"
#include "host/host.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

bool hasdrive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'));
}

// Resolves one component under a mapped directory: the name as written
// when such an entry exists, else the first entry equal to it ignoring
// ASCII case. The directory's listing answers both, so that a lookup costs
// no system call once the directory has been read. Where it cannot be
// listed, the name is used as written and the host decides.
struct component {
  std::string_view name;  // the one asked for, or the entry's
  bool missing;
  const dirent_* entry;
};

component mapcomponent(dirnode* dir, std::string_view comp) {
  component r{comp, dir->missing, nullptr};
  if (dir->missing || comp.empty() || comp == "." || comp == "..")
    return r;
  dirlist* d = listdir(dir);
  if (!d)
    return r;
  auto it = d->byname.find(comp);
  if (it == d->byname.end()) {
    static std::string lower;
    lower = comp;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    it = d->bylower.find(lower);
    if (it == d->bylower.end()) {
      r.missing = true;
      return r;
    }
    r.name = d->entries[it->second].name;
  }
  r.entry = &d->entries[it->second];
  return r;
}

dirnode currentdir;
dirnode rootdir = [] {
  dirnode d;
  d.name = "/";
  return d;
}();
strmap<dirnode*> dirbytext;

dirnode* child(dirnode* dir, std::string_view comp) {
  auto it = dir->children.find(comp);
  if (it != dir->children.end())
    return it->second.get();
  component c = mapcomponent(dir, comp);
  auto n = std::make_unique<dirnode>();
  n->parent = dir;
  n->name = c.name;
  n->missing = c.missing;
  return dir->children.emplace(std::string(comp), std::move(n)).first->second.get();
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

std::string hosttext(std::string_view path) {
  if (hasdrive(path))
    path.remove_prefix(2);
  std::string p(path);
  for (char& c : p)
    if (c == '\\')
      c = '/';
  return p;
}

// The directory and last component of a path, without building the host
// path. The component's name stays valid until the next call.
bool mapparts(std::string_view path, dirnode*& dir, component& last) {
  static std::string p;
  p = path.substr(hasdrive(path) ? 2 : 0);
  for (char& c : p)
    if (c == '\\')
      c = '/';
  // The host refuses a path this long whatever it names (a mapped path is
  // as long as its text), and mapping its every directory could take time
  // and memory without end.
  if (p.size() >= PATH_MAX)
    return false;
  size_t cut = p.rfind('/');
  size_t dirlen = cut == std::string::npos ? 0 : cut + 1;
  dir = mapdir(std::string_view(p).substr(0, dirlen));
  std::string_view name = std::string_view(p).substr(dirlen);
  last = name.empty() ? component{name, dir->missing, nullptr} : mapcomponent(dir, name);
  return true;
}

hostfile mapfile(std::string_view path) {
  dirnode* d;
  component c;
  if (!mapparts(path, d, c))
    return hostfile{hosttext(path), true, nullptr};
  std::string p;
  p.reserve(d->hostdir.size() + c.name.size());
  p.append(d->hostdir).append(c.name);
  return hostfile{std::move(p), c.missing, c.entry};
}

std::string dirnode::path() const {
  std::vector<const dirnode*> chain;
  for (const dirnode* n = this; n->parent; n = n->parent)
    chain.push_back(n);
  std::string p = chain.empty() ? name : chain.back()->parent->name;
  for (size_t i = chain.size(); i-- > 0;) {
    p += chain[i]->name;
    p += '/';
  }
  return p;
}

dirnode* mapdir(std::string_view dir) {
  auto it = dirbytext.find(dir);
  if (it != dirbytext.end())
    return it->second;
  dirnode* n = &currentdir;
  size_t i = 0;
  if (!dir.empty() && dir[0] == '/') {
    n = &rootdir;
    i = 1;
  }
  // "." and empty components change nothing on the host, once their
  // directory is a directory, so they take no node of their own.
  while (i < dir.size()) {
    size_t j = std::min(dir.find('/', i), dir.size());
    std::string_view comp = dir.substr(i, j - i);
    if (!comp.empty() && comp != ".")
      n = child(n, comp);
    i = j + 1;
  }
  if (!n->hostdirknown) {
    n->hostdir = n->path();
    n->hostdirknown = true;
  }
  dirbytext.emplace(std::string(dir), n);
  return n;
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
  dirnode* d;
  component c;
  if (!mapparts(path, d, c) || c.missing)
    return false;
  if (c.entry && (c.entry->type == DT_REG || c.entry->type == DT_DIR))
    return true;
  std::string p = d->hostdir;
  p.append(c.name);
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}
