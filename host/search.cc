// The wildcard search over directory listings.
#include "host/chars.h"
#include "host/host.h"
#include "host/map.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr size_t none = size_t(-1);

bool haswild(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

// A normal file is a regular file or a link to one; names beginning with
// '.' are hidden. Directories, FIFOs, sockets and devices are left out.
bool isnormal(const std::string& dir, direntry& e, std::string_view pattern) {
  if (e.normal < 0) {
    if (e.name[0] == '.') {
      e.normal = 0;
    } else if (e.type == DT_REG) {
      e.normal = 1;
    } else if (e.type == DT_LNK || e.type == DT_UNKNOWN) {
      struct stat st;
      std::string p = dir + e.name;
      e.normal = hoststat(p.c_str(), pattern, st) && S_ISREG(st.st_mode);
    } else {
      e.normal = 0;
    }
  }
  return e.normal;
}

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

// '*' any run, '?' one character, case ignored; a trailing ".*" also
// matches a name without a dot.
bool wildmatch(std::string_view pattern, std::string_view name) {
  if (globmatch(pattern, name))
    return true;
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
  if (last.empty() || haswild(dirtext))
    return;
  static std::string text;
  text = hosttext(dirtext);
  if (text.size() >= PATH_MAX)
    return;
  dirnode* node = mapdir(text, pattern);
  dirlist* d = listdir(node, pattern);
  if (!d)
    return;
  const std::string& dir = node->hostdir;
  static std::vector<direntry*> found;
  found.clear();
  if (!haswild(last)) {
    text = last;
    lowerall(text);
    auto it = d->bylower.find(text);
    if (it != d->bylower.end())
      for (size_t i = it->second; i != none; i = d->entries[i].samelower)
        found.push_back(&d->entries[i]);
  } else {
    for (direntry& e : d->entries)
      if (wildmatch(last, e.name))
        found.push_back(&e);
  }
  std::erase_if(found, [&](direntry* e) { return !isnormal(dir, *e, pattern); });
  std::sort(found.begin(), found.end(), [](const direntry* a, const direntry* b) {
    return a->lower != b->lower ? a->lower < b->lower : a->name < b->name;
  });
  for (direntry* e : found)
    names.push_back(e->name);
}
