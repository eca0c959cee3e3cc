// The wildcard search over directory listings (POSIX).
#include "base/chars.h"
#include "host/host.h"
#include "host/map.h"
#include "host/search.h"
#include "base/pathkind.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr size_t none = size_t(-1);

// A normal file is a regular file or a link to one; names beginning with
// '.' are hidden. Directories, FIFOs, sockets and devices are left out.
bool isnormal(const std::string& dir, const dirlist& d, direntry& e, std::string_view pattern) {
  if (e.normal < 0) {
    std::string_view name = d.name(e);
    if (name[0] == '.') {
      e.normal = 0;
    } else if (e.type == DT_REG) {
      e.normal = 1;
    } else if (e.type == DT_LNK || e.type == DT_UNKNOWN) {
      struct stat st;
      std::string p = dir;
      p.append(name);
      e.normal = hoststat(p.c_str(), pattern, st) && S_ISREG(st.st_mode);
    } else {
      e.normal = 0;
    }
  }
  return e.normal;
}

}  // namespace

void hostsearch(std::string_view pattern, std::vector<std::string_view>& names) {
  names.clear();
  std::string_view dirtext, last;
  if (!searchparts(pattern, dirtext, last))
    return;
  static std::string text;
  hosttext(dirtext, text);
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
    for (size_t i = d->group(last); i != none; i = d->entries[i].samelower)
      found.push_back(&d->entries[i]);
  } else {
    for (direntry& e : d->entries)
      if (wildmatch(last, d->name(e)))
        found.push_back(&e);
  }
  static std::vector<searchmatch> matches;
  matches.clear();
  for (direntry* e : found)
    if (isnormal(dir, *d, *e, pattern))
      matches.push_back({d->lower(*e), d->name(*e)});
  searchorder(matches, names);
}
