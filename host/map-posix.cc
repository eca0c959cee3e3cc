#include "host/map-posix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>

#include "base/chars.h"
#include "host/fault.h"
#include "base/fold.h"
#include "host/host.h"
#include "base/strindex.h"

namespace {

// Every directory mapped, under the current one or the root, and the
// nodes by the host directory texts asked about and by the directory parts
// of the zarn paths mapped; for the run. gone stands for every directory
// known missing that was only asked about: it takes no node of its own.
struct mapstate {
  dirnode current;
  dirnode root;
  dirnode gone;
  std::vector<std::unique_ptr<dirnode>> nodes;  // every node but these three
  strindex bytext;
  std::vector<dirnode*> bytextnode;
  strindex byzarn;
  std::vector<dirnode*> byzarnnode;
  uint32_t lastzarn = strindex::absent;
  // Each node's children, by the parent node and the component as written
  // (childkey): one table for every directory.
  strindex children;
  std::vector<dirnode*> childnode;
  std::string key;  // a buffer reused

  mapstate() {
    current.hostdirknown = true;
    root.name = "/";
    root.hostdir = "/";
    root.hostdirknown = true;
    gone.missing = true;
    gone.listed = true;
    gone.hostdirknown = true;
  }
};

mapstate maps;
std::string lowered;  // the name dirlist::group looks for

std::string_view childkey(const dirnode* parent, std::string_view comp) {
  auto id = reinterpret_cast<uintptr_t>(parent);
  maps.key.assign(reinterpret_cast<const char*>(&id), sizeof id).append(comp);
  return maps.key;
}

// The host path of a node: the nearest known one above it, then the
// components below that, each with its '/'.
std::string nodepath(const dirnode* d) {
  size_t below = 0;
  const dirnode* known = d;
  for (; !known->hostdirknown; known = known->parent)
    below += known->name.size() + 1;
  std::string p = known->hostdir;
  size_t end = p.size() + below;
  p.resize(end);
  for (const dirnode* n = d; n != known; n = n->parent) {
    end -= n->name.size() + 1;
    n->name.copy(p.data() + end, n->name.size());
    p[end + n->name.size()] = '/';
  }
  return p;
}

void addentry(dirlist& d, std::string_view name, unsigned char type) {
  size_t at = d.text.size();
  d.text.append(name).append(name);
  char* lower = d.text.data() + at + name.size();
  lowercopy(lower, name.size(), lower);
  size_t hash = hashtext(std::string_view(lower, name.size()));
  d.entries.push_back({at, name.size(), hash, dirlist::noentry, type, -1, nullptr});
}

void indexlist(dirlist& d) {
  size_t n = 16;
  while (n < 2 * d.entries.size())
    n *= 2;
  d.slots.assign(n, 0);
  d.mask = n - 1;
  for (size_t i = 0; i < d.entries.size(); i++) {
    direntry& e = d.entries[i];
    for (size_t s = e.hash & d.mask;; s = (s + 1) & d.mask) {
      if (d.slots[s] == 0) {
        d.slots[s] = i + 1;
        break;
      }
      direntry& first = d.entries[d.slots[s] - 1];
      if (first.hash != e.hash || d.lower(first) != d.lower(e))
        continue;
      if (d.name(e) < d.name(first)) {
        e.samelower = d.slots[s] - 1;
        d.slots[s] = i + 1;
      } else {
        e.samelower = first.samelower;
        first.samelower = i;
      }
      break;
    }
  }
}

// Resolves one component under a mapped directory. Where the directory
// cannot be listed, the name is used as written and the host decides.
mapped mapcomponent(dirnode* dir, std::string_view comp, std::string_view who) {
  mapped m{dir, comp, dir->missing, nullptr};
  if (dir->missing || comp.empty() || comp == "." || comp == "..")
    return m;
  dirlist* d = dir->listed ? dir->list.get() : listdir(dir, who);
  m.missing = dir->missing;
  if (!d)
    return m;
  size_t first = d->group(comp);
  if (first == dirlist::noentry) {
    m.missing = true;
    return m;
  }
  m.entry = &d->entries[first];
  for (size_t i = first; i != dirlist::noentry; i = d->entries[i].samelower)
    if (d->name(d->entries[i]) == comp) {
      m.entry = &d->entries[i];
      break;
    }
  m.name = d->name(*m.entry);
  return m;
}

void tohost(std::string_view path, std::string& out) {
  path.remove_prefix(hasdrive(path) ? 2 : 0);
  out.resize(path.size());
  slashcopy(path.data(), path.size(), out.data());
}

dirnode* addchild(dirnode* dir, std::string_view comp, const mapped& m) {
  dirnode* n = m.entry ? m.entry->node : nullptr;
  if (!n) {
    n = maps.nodes.emplace_back(std::make_unique<dirnode>()).get();
    n->parent = dir;
    n->name = m.name;
    n->missing = m.missing;
    if (m.entry)
      m.entry->node = n;
  }
  auto [i, fresh] = maps.children.add(childkey(dir, comp));
  if (fresh)
    maps.childnode.push_back(n);
  return maps.childnode[i];
}

// The node of a host directory text. Unless make asks for every node, a
// component known missing ends the walk at maps.gone.
dirnode* descend(std::string_view dir, std::string_view who, bool make) {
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
    i = j + 1;
    if (comp.empty() || comp == ".")
      continue;
    if (uint32_t c = maps.children.find(childkey(n, comp)); c != strindex::absent) {
      n = maps.childnode[c];
      continue;
    }
    mapped m = mapcomponent(n, comp, who);
    if (m.missing && !make)
      return &maps.gone;
    n = addchild(n, comp, m);
  }
  if (!n->hostdirknown) {
    n->hostdir = nodepath(n);
    n->hostdirknown = true;
  }
  return n;
}

dirnode* hostnode(std::string_view dir, std::string_view who, bool make) {
  if (uint32_t i = maps.bytext.find(dir); i != strindex::absent)
    return maps.bytextnode[i];
  dirnode* n = descend(dir, who, make);
  if (n != &maps.gone) {
    maps.bytext.add(dir);
    maps.bytextnode.push_back(n);
  }
  return n;
}

// The node of the directory part of a zarn path, as written: the paths
// looked up and read name a few directories many times over, mostly one
// after another.
dirnode* zarndir(std::string_view dir, std::string_view who, bool make) {
  uint32_t i = maps.lastzarn;
  if (i == strindex::absent || maps.byzarn.text(i) != dir)
    i = maps.byzarn.find(dir);
  if (i != strindex::absent && (maps.byzarnnode[i] != &maps.gone || !make)) {
    maps.lastzarn = i;
    return maps.byzarnnode[i];
  }
  static std::string host;  // a buffer reused
  tohost(dir, host);
  dirnode* n = hostnode(host, who, make);
  if (i == strindex::absent) {
    i = maps.byzarn.add(dir).first;
    maps.byzarnnode.push_back(n);
  }
  maps.byzarnnode[i] = n;
  maps.lastzarn = i;
  return n;
}

bool mapzarn(std::string_view path, std::string_view who, mapped& m, bool make) {
  size_t drive = hasdrive(path) ? 2 : 0;
  // The host refuses a path this long whatever it names (ENAMETOOLONG; the
  // text given to the host is as long), and mapping its every directory
  // could take time and memory without end. Such a path is no missing
  // file: the callers count it as existing, and its open fails.
  if (path.size() - drive >= PATH_MAX)
    return false;
  size_t dirlen = dirsplit(path.data(), path.size());
  dirnode* dir = dirlen == 0 ? &maps.current : zarndir(path.substr(0, dirlen), who, make);
  std::string_view name = path.substr(std::max(dirlen, drive));
  m = name.empty() ? mapped{dir, name, dir->missing, nullptr} : mapcomponent(dir, name, who);
  return true;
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
  case ENAMETOOLONG:
    st = {};
    return true;
  case ENOENT:
  case ENOTDIR:
  case ELOOP:
  case EACCES:
  case EPERM:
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
    if (name != "." && name != "..")
      addentry(*d, name, e->d_type);
  }
  closedir(h);
  indexlist(*d);
  dir->list = std::move(d);
  return dir->list.get();
}

size_t dirlist::group(std::string_view name) const {
  if (lowered.size() < name.size())
    lowered.resize(name.size());
  lowercopy(name.data(), name.size(), lowered.data());
  size_t hash = hashtext(std::string_view(lowered.data(), name.size()));
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    size_t i = slots[s];
    if (i == 0)
      return noentry;
    const direntry& e = entries[i - 1];
    if (e.hash == hash && e.len == name.size() &&
        memcmp(text.data() + e.at + e.len, lowered.data(), e.len) == 0)
      return i - 1;
  }
}

std::string hosttext(std::string_view path) {
  std::string p;
  tohost(path, p);
  return p;
}

void hosttext(std::string_view path, std::string& out) {
  tohost(path, out);
}

dirnode* mapdir(std::string_view dir, std::string_view who) {
  return hostnode(dir, who, true);
}

bool mappath(std::string_view path, mapped& m) {
  return mappath(path, path, m);
}

bool mappath(std::string_view path, std::string_view who, mapped& m) {
  return mapzarn(path, who, m, true);
}

bool probepath(std::string_view path, std::string_view who, mapped& m) {
  return mapzarn(path, who, m, false);
}

void mapreset() {
  maps = mapstate();
}
