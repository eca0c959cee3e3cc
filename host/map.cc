#include "host/map.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>

#include "host/chars.h"
#include "host/fault.h"
#include "host/host.h"
#include "host/strindex.h"

namespace {

constexpr size_t none = size_t(-1);

// Every directory mapped, under the current one or the root, and the
// nodes by the directory texts asked about; for the run.
struct mapstate {
  dirnode current;
  dirnode root;
  strindex bytext;
  std::vector<dirnode*> bytextnode;

  mapstate() { root.name = "/"; }
};

mapstate maps;

std::string nodepath(const dirnode* d) {
  std::vector<const dirnode*> chain;
  for (const dirnode* n = d; n->parent; n = n->parent)
    chain.push_back(n);
  std::string p = chain.empty() ? d->name : chain.back()->parent->name;
  for (size_t i = chain.size(); i-- > 0;) {
    p += chain[i]->name;
    p += '/';
  }
  return p;
}

void indexlist(dirlist& d) {
  // Of the names equal ignoring case, bylower leads to the first in byte
  // order, and samelower chains the others.
  std::vector<direntry>& es = d.entries;
  d.byname.reserve(es.size());
  d.bylower.reserve(es.size());
  for (size_t i = 0; i < es.size(); i++) {
    d.byname.emplace(es[i].name, i);
    auto [at, fresh] = d.bylower.try_emplace(es[i].lower, i);
    if (fresh)
      continue;
    size_t first = at->second;
    if (es[i].name < es[first].name) {
      es[i].samelower = first;
      at->second = i;
    } else {
      es[i].samelower = es[first].samelower;
      es[first].samelower = i;
    }
  }
}

// Resolves one component under a mapped directory. Where the directory
// cannot be listed, the name is used as written and the host decides.
mapped mapcomponent(dirnode* dir, std::string_view comp, std::string_view who) {
  mapped m{dir, comp, dir->missing, nullptr};
  if (dir->missing || comp.empty() || comp == "." || comp == "..")
    return m;
  dirlist* d = listdir(dir, who);
  m.missing = dir->missing;
  if (!d)
    return m;
  auto it = d->byname.find(comp);
  if (it == d->byname.end()) {
    static std::string lower;
    lower = comp;
    lowerall(lower);
    it = d->bylower.find(lower);
    if (it == d->bylower.end()) {
      m.missing = true;
      return m;
    }
    m.name = d->entries[it->second].name;
  }
  m.entry = &d->entries[it->second];
  return m;
}

dirnode* child(dirnode* dir, std::string_view comp, std::string_view who) {
  auto it = dir->children.find(comp);
  if (it != dir->children.end())
    return it->second.get();
  mapped m = mapcomponent(dir, comp, who);
  auto n = std::make_unique<dirnode>();
  n->parent = dir;
  n->name = m.name;
  n->missing = m.missing;
  return dir->children.emplace(std::string(comp), std::move(n)).first->second.get();
}

void tohost(std::string_view path, std::string& out) {
  out.assign(path.substr(hasdrive(path) ? 2 : 0));
  std::replace(out.begin(), out.end(), '\\', '/');
}

}  // namespace

void lookupfailed(int error, std::string_view who) {
  if (error == ENOMEM)
    hostfatal("domalloc: memoria insuficiente");
  hostfatal("Imposible leer \"%.*s\"", int(who.size()), who.data());
}

bool hoststat(const char* host, std::string_view who, struct stat& st) {
  if (stat(host, &st) == 0)
    return true;
  switch (errno) {
  case ENOENT:
  case ENOTDIR:
  case ELOOP:
  case EACCES:
  case EPERM:
  case ENAMETOOLONG:
    return false;
  default:
    lookupfailed(errno, who);
  }
}

dirlist* listdir(dirnode* dir, std::string_view who) {
  if (dir->listed)
    return dir->list.get();
  dir->listed = true;
  if (dir->missing)
    return nullptr;
  std::string path = nodepath(dir);
  DIR* h = opendirfails() ? nullptr : opendir(path.empty() ? "." : path.c_str());
  if (!h) {
    switch (errno) {
    case EACCES:
    case EPERM:
      return nullptr;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      dir->missing = true;
      return nullptr;
    default:
      lookupfailed(errno, who);
    }
  }
  auto d = std::make_unique<dirlist>();
  for (;;) {
    errno = 0;
    struct dirent* e = readdirfails() ? nullptr : readdir(h);
    if (!e) {
      // A listing cut short must never pass for a whole one: it would drop
      // headers and sources while the run reports success.
      if (errno != 0)
        lookupfailed(errno, who);
      break;
    }
    std::string_view name = e->d_name;
    if (name == "." || name == "..")
      continue;
    std::string lower(name);
    lowerall(lower);
    d->entries.push_back({std::string(name), std::move(lower), e->d_type, -1, none});
  }
  closedir(h);
  indexlist(*d);
  dir->list = std::move(d);
  return dir->list.get();
}

std::string hosttext(std::string_view path) {
  std::string p;
  tohost(path, p);
  return p;
}

dirnode* mapdir(std::string_view dir, std::string_view who) {
  if (uint32_t i = maps.bytext.find(dir); i != strindex::none)
    return maps.bytextnode[i];
  dirnode* n = &maps.current;
  size_t i = 0;
  if (!dir.empty() && dir[0] == '/') {
    n = &maps.root;
    i = 1;
  }
  // "." and empty components change nothing on the host, once their
  // directory is a directory, so they take no node of their own.
  while (i < dir.size()) {
    size_t j = std::min(dir.find('/', i), dir.size());
    std::string_view comp = dir.substr(i, j - i);
    if (!comp.empty() && comp != ".")
      n = child(n, comp, who);
    i = j + 1;
  }
  if (!n->hostdirknown) {
    n->hostdir = nodepath(n);
    n->hostdirknown = true;
  }
  maps.bytext.add(dir);
  maps.bytextnode.push_back(n);
  return n;
}

bool mappath(std::string_view path, mapped& m) {
  return mappath(path, path, m);
}

bool mappath(std::string_view path, std::string_view who, mapped& m) {
  static std::string p;
  tohost(path, p);
  // The host refuses a path this long whatever it names (a mapped path is
  // as long as its text), and mapping its every directory could take time
  // and memory without end.
  if (p.size() >= PATH_MAX)
    return false;
  size_t cut = p.rfind('/');
  size_t dirlen = cut == std::string::npos ? 0 : cut + 1;
  dirnode* dir = mapdir(std::string_view(p).substr(0, dirlen), who);
  std::string_view name = std::string_view(p).substr(dirlen);
  m = name.empty() ? mapped{dir, name, dir->missing, nullptr} : mapcomponent(dir, name, who);
  return true;
}

void mapreset() {
  maps = mapstate();
}
