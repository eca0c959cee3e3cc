// Include names and where each leads: a quoted name is looked up beside the
// source named on the command line, never beside the file that holds the
// line, then in the -i directories; an angle name in the -i directories
// only.
//
// The caches, and the one invariant they keep: an answer depends on the
// name and on the source directory, and on nothing else that changes in a
// run (the -i directories and the files on disk are fixed for it). So
//   - a name's lookup in the -i directories is made once for the run;
//   - a name's lookup beside a source directory is kept for the directory
//     last asked, and, once a directory has come back, for every
//     directory asked (besidebydir);
//   - a name's directory part ("sys/" of "sys/types.h") found missing
//     beside a directory means no name under it is there: kept for the
//     directory last asked only, and asked again for any other.
// Every one of them is keyed by the directory it was made for, which is
// what makes it exact: nothing kept for one directory answers for another.
// An include line asks its name's answers each time: keeping an answer per
// line as well cost more than it saved (callgrind on bench's t20000: 396 M
// instructions with it, 392 M without).
#include <algorithm>

#include "base/fold.h"
#include "base/idmap.h"
#include "gen/scanner.h"
#include "gen/settings.h"
#include "lib/alloc.h"
#include "lib/path.h"

namespace {

// An include name, with its lookups remembered: in the -i directories (the
// same for every source), and beside the source directory last asked.
struct nameinfo {
  std::string_view text;  // in lookups::namebytext
  uint32_t dir = 0;       // its directory part in lookups::namedirs, 0 for none
  int32_t inc = -1;
  bool incknown = false;
  uint32_t lastdir = nodir;
  int32_t lastbeside = -1;
};

// The directory part of include names, and whether it exists beside the
// source directory last asked.
struct namedir {
  std::string_view text;
  uint32_t lastdir = nodir;
  bool missing = false;
};

// The lookups remembered for the run: include names, source directories
// and each name's lookup beside each directory. A base is what makepath
// puts before a name in a directory, lower-cased already.
struct lookups {
  std::vector<nameinfo> names;
  strindex namebytext;
  std::vector<namedir> namedirs;  // index 0 stands for no directory part
  strindex namedirbytext;
  std::vector<std::optional<std::string>> dirs;  // index 0 stands for no directory
  std::vector<std::string> dirbases;
  strindex dirbytext;                 // a directory's index in dirs, less one
  std::vector<std::string> incbases;  // of the -i directories, in order
  bool incbasesknown = false;
  idmap besidebydir;
  std::string path;  // the path being looked up, a buffer reused
  std::string host;  // its host path, a buffer reused
};

lookups looks;

uint32_t namedirof(std::string_view name) {
  size_t cut = name.find_last_of("\\/");
  if (cut == std::string_view::npos || name.find(':') != std::string_view::npos)
    return 0;
  if (looks.namedirs.empty())
    looks.namedirs.emplace_back();
  auto [id, fresh] = looks.namedirbytext.add(name.substr(0, cut + 1));
  if (fresh)
    looks.namedirs.emplace_back().text = looks.namedirbytext.text(id);
  return id + 1;
}

uint32_t dirid(const std::optional<std::string>& dir, bool& fresh) {
  fresh = false;
  if (looks.dirs.empty()) {
    looks.dirs.emplace_back();
    looks.dirbases.push_back(makepath(std::nullopt, ""));
  }
  if (!dir)
    return 0;
  // Sources come grouped by directory: most are in the one before's.
  if (looks.dirs[current.dir] == dir)
    return current.dir;
  auto [id, added] = looks.dirbytext.add(*dir);
  fresh = added;
  if (fresh) {
    looks.dirs.push_back(*dir);
    looks.dirbases.push_back(makepath(dir, ""));
  }
  return id + 1;
}

// The path makepath builds for a name in the directory of a base: built
// for every lookup, kept only for what is found.
std::string_view joinpath(const std::string& base, std::string_view name) {
  return joinlower(looks.path, base, name);
}

int32_t lookup(const std::string& base, std::string_view name) {
  std::string_view p = joinpath(base, name);
  if (!hostfind(p, &looks.host))
    return -1;
  uint32_t id = intern(p);
  if (paths.all[id].file == nofile)
    paths.all[id].file = mapfile(looks.host);
  return int32_t(id);
}

int32_t besidelookup(uint32_t n) {
  const nameinfo& ni = looks.names[n];
  const std::string& base = looks.dirbases[current.dir];
  if (ni.dir != 0) {
    namedir& nd = looks.namedirs[ni.dir];
    if (nd.lastdir != current.dir) {
      std::string_view p = joinpath(base, ni.text);
      nd.lastdir = current.dir;
      nd.missing = hostdirmissing(p.substr(0, base.size() + nd.text.size()), p);
    }
    if (nd.missing)
      return -1;
  }
  return lookup(base, ni.text);
}

// The lookups of a name beside a source directory and in the -i
// directories are made once and then asked for from every line that holds
// the name: the answers known cost no call. The first asking is kept out
// of line, so that the answers known stay a few instructions in their
// callers. Keeping the answer beside the directory last asked: callgrind
// on bench's t20000, 392 M instructions so, 437 M looking the name up
// again for every line that holds it.
[[gnu::noinline]] int32_t newbeside(uint32_t n) {
  int32_t found;
  if (current.revisits) {
    uint64_t key = uint64_t(current.dir) << 32 | n;
    auto [at, fresh] = looks.besidebydir.add(key, 0);
    // A lookup adds nothing to the table, so the slot stays where it is.
    found = fresh ? besidelookup(n) : int32_t(*at);
    *at = uint32_t(found);
  } else {
    found = besidelookup(n);
  }
  looks.names[n].lastdir = current.dir;
  looks.names[n].lastbeside = found;
  return found;
}

int32_t besidesource(uint32_t n) {
  const nameinfo& ni = looks.names[n];
  return ni.lastdir == current.dir ? ni.lastbeside : newbeside(n);
}

[[gnu::noinline]] int32_t newinc(uint32_t n) {
  if (!looks.incbasesknown) {
    looks.incbasesknown = true;
    for (strnode* d = incpath.head; d; d = d->next)
      looks.incbases.push_back(makepath(std::string(d->text), ""));
  }
  nameinfo& ni = looks.names[n];
  ni.incknown = true;
  int32_t f = -1;
  for (size_t i = 0; i < looks.incbases.size() && f < 0; i++)
    f = lookup(looks.incbases[i], ni.text);
  ni.inc = f;
  return f;
}

int32_t inincpath(uint32_t n) {
  const nameinfo& ni = looks.names[n];
  return ni.incknown ? ni.inc : newinc(n);
}

}  // namespace

void fetchname(size_t hash) {
  looks.namebytext.fetch(hash);
}

uint32_t nameof(std::string_view text, size_t hash) {
  auto [id, fresh] = looks.namebytext.add(text, hash);
  if (fresh) {
    nameinfo& n = looks.names.emplace_back();
    n.text = looks.namebytext.text(id);
    n.dir = namedirof(n.text);
  }
  return id;
}

void enterdir(const std::optional<std::string>& dir) {
  bool fresh;
  uint32_t d = dirid(dir, fresh);
  if (d != current.dir && !fresh && current.source > 0)
    current.revisits = true;
  if (d != current.dir)
    current.visit++;
  current.dir = d;
}

int32_t target(uint32_t line) {
  const includeline& l = files.lines[line];
  int32_t f = l.quoted ? besidesource(l.name) : -1;
  return f >= 0 ? f : inincpath(l.name);
}

int32_t knowntarget(uint32_t line) {
  const includeline& l = files.lines[line];
  const nameinfo& ni = looks.names[l.name];
  if (l.quoted && (ni.lastdir != current.dir || ni.lastbeside >= 0))
    return ni.lastdir == current.dir ? ni.lastbeside : -1;
  return ni.incknown ? ni.inc : -1;
}

void notfound(uint32_t line) {
  std::string_view name = looks.names[files.lines[line].name].text;
  fatal("No se encuentra %.*s", int(name.size()), name.data());
}

void resetlookups() {
  looks = lookups();
}
