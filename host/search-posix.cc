// The wildcard search over directory listings (POSIX).
#include "base/chars.h"
#include "host/host.h"
#include "host/map-posix.h"
#include "host/search.h"
#include "base/pathkind.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <utility>

namespace {

// A normal file is a regular file or a link to one; names beginning with
// '.' are hidden. Directories, FIFOs, sockets and devices are left out. A
// link whose path is too long for the host to say what it is stays in: its
// open then fails, where leaving it out would drop a source unsaid.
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
      e.normal = hoststat(p.c_str(), pattern, st) && (S_ISREG(st.st_mode) || st.st_mode == 0);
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
  static std::string text;  // a buffer reused
  hosttext(dirtext, text);
  // A directory too long for the host cannot be listed, and a listing
  // refused ends the run.
  if (text.size() >= PATH_MAX)
    lookupfailed(ENAMETOOLONG, pattern);
  dirnode* node = mapdir(text, pattern);
  dirlist* d = listdir(node, pattern);
  if (!d)
    return;
  const std::string& dir = node->hostdir;
  static std::vector<direntry*> found;  // a buffer reused
  found.clear();
  if (!haswild(last)) {
    for (size_t i = d->group(last); i != dirlist::noentry; i = d->entries[i].samelower)
      found.push_back(&d->entries[i]);
  } else {
    for (direntry& e : d->entries)
      if (wildmatch(last, d->name(e)))
        found.push_back(&e);
  }
  static std::vector<searchmatch> matches;  // a buffer reused
  matches.clear();
  for (direntry* e : found)
    if (isnormal(dir, *d, *e, pattern))
      matches.push_back({d->lower(*e), d->name(*e)});
  searchorder(matches, names);
}
