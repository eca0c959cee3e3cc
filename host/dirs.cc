// Directory listings and the wildcard search over them.
#include "host/dircache.h"
#include "host/host.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace {

// Ends a samelower chain; no entry can have this index.
constexpr size_t none = size_t(-1);

bool haswild(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

char lowerc(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// A normal file is a regular file or a link to one; names beginning with
// '.' are hidden. Directories, FIFOs, sockets and devices are left out.
bool isnormal(const std::string& dir, dirent_& e) {
  // The answer is kept in the entry, so stat runs at most once for it, however many searches match
  // the name.
  if (e.normal < 0) {
    if (e.name[0] == '.') {
      e.normal = 0;
    } else if (e.type == DT_REG) {
      e.normal = 1;
    } else if (e.type == DT_LNK || e.type == DT_UNKNOWN) {
      struct stat st;
      std::string p = dir + e.name;
      // stat follows the link, so a link to a directory and a dangling one both give 0.
      e.normal = stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    } else {
      e.normal = 0;
    }
  }
  return e.normal;
}

// Only the last '*' is ever retried: on a mismatch it takes one more character and matching
// resumes just after it. With "*ab" and "aab", the 'b' fails at the second 'a', mark goes from 0
// to 1, and "ab" then matches to the end.
bool globmatch(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (pi < p.size() && (p[pi] == '?' || lowerc(p[pi]) == lowerc(n[ni]))) {
      pi++;
      ni++;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*')
    pi++;
  return pi == p.size();
}

}  // namespace

std::string asciilower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    c = lowerc(c);
  return r;
}

dirlist* listdir(dirnode* dir) {
  if (dir->listed)
    return dir->list.get();
  // Set before the attempt, so a directory that cannot be opened is remembered as a null list and
  // not tried again.
  dir->listed = true;
  if (dir->missing)
    return nullptr;
  std::string path = dir->path();
  DIR* h = opendir(path.empty() ? "." : path.c_str());
  if (!h)
    return nullptr;
  auto d = std::make_unique<dirlist>();
  while (struct dirent* e = readdir(h)) {
    std::string name = e->d_name;
    if (name == "." || name == "..")
      continue;
    d->entries.push_back({name, asciilower(name), e->d_type, -1, none});
  }
  closedir(h);
  // Entries stay in the order the host gives; a search sorts what it finds.
  // Of the names equal ignoring case, bylower leads to the first in byte
  // order, and samelower chains the others.
  d->byname.reserve(d->entries.size());
  d->bylower.reserve(d->entries.size());
  for (size_t i = 0; i < d->entries.size(); i++) {
    std::vector<dirent_>& es = d->entries;
    // The keys of both maps are views into the entries' own strings, so entries must not grow or
    // be reordered from here on.
    d->byname.emplace(es[i].name, i);
    auto [at, fresh] = d->bylower.try_emplace(es[i].lower, i);
    if (fresh)
      continue;
    size_t first = at->second;
    // For foo, FOO, Foo at 0, 1, 2: FOO sorts before foo and becomes the head, then Foo is linked
    // in right behind it, giving 1, 2, 0. Only the head is sure to be in byte order.
    if (es[i].name < es[first].name) {
      es[i].samelower = first;
      at->second = i;
    } else {
      es[i].samelower = es[first].samelower;
      es[first].samelower = i;
    }
  }
  dir->list = std::move(d);
  return dir->list.get();
}

// '*' any run, '?' one character, case ignored; a trailing ".*" also
// matches a name without a dot.
bool wildmatch(std::string_view pattern, std::string_view name) {
  if (globmatch(pattern, name))
    return true;
  // "foo.*" is tried again as "foo", so it finds a file named just foo.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return globmatch(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

void hostsearch(std::string_view pattern, std::vector<std::string_view>& names) {
  names.clear();
  size_t cut = pattern.find_last_of("\\/:");
  std::string_view dirtext = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  std::string_view last = pattern.substr(dirtext.size());
  // Wildcards count only in the last component; one in the directory part finds nothing.
  if (last.empty() || haswild(dirtext))
    return;
  static std::string text;
  text = hosttext(dirtext);
  if (text.size() >= PATH_MAX)
    return;
  dirnode* node = mapdir(text);
  dirlist* d = listdir(node);
  if (!d)
    return;
  const std::string& dir = node->hostdir;
  static std::vector<dirent_*> found;
  found.clear();
  // Without a wildcard the index replaces the scan, and every spelling that differs only in case
  // is found.
  if (!haswild(last)) {
    text = last;
    for (char& c : text)
      c = lowerc(c);
    auto it = d->bylower.find(text);
    if (it != d->bylower.end())
      for (size_t i = it->second; i != none; i = d->entries[i].samelower)
        found.push_back(&d->entries[i]);
  } else {
    for (dirent_& e : d->entries)
      if (wildmatch(last, e.name))
        found.push_back(&e);
  }
  // Filtering after the match keeps stat calls to the names that matched.
  std::erase_if(found, [&](dirent_* e) { return !isnormal(dir, *e); });
  // Names equal but for case fall back to byte order, so the result does not depend on the host's
  // listing order.
  std::sort(found.begin(), found.end(), [](const dirent_* a, const dirent_* b) {
    return a->lower != b->lower ? a->lower < b->lower : a->name < b->name;
  });
  for (dirent_* e : found)
    names.push_back(e->name);
}
