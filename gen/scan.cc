// Each distinct file is read and its include lines recognised once per run;
// what depends on the source (the lookup beside it, and which files it has
// listed already) is worked out per source from those.
#include "gen/scan.h"

#include <algorithm>
#include <optional>
#include <string>

#include "gen/include.h"
#include "gen/settings.h"
#include "host/fold.h"
#include "host/host.h"
#include "host/idmap.h"
#include "host/strindex.h"
#include "host/strmap.h"
#include "lib/alloc.h"
#include "lib/path.h"

pathlist deps;

namespace {

constexpr int32_t unknown = -2;
constexpr uint32_t nodir = UINT32_MAX;

constexpr uint32_t nofile = UINT32_MAX;

struct found {
  std::string_view text;   // in pathtable::bytext
  uint32_t file = nofile;  // its host file, once mapped
};

// What the walks ask of a path, kept apart from the texts so that on a
// large tree these fit the caches.
struct pathstate {
  int32_t same = unknown;  // class of the files it names one file with, -1
                           // when it can be compared with none
  int32_t file = -1;       // index in files, once read
};

// A host file, by its host path, once a path is mapped to it; it is read
// when first asked for.
struct fileinfo {
  bool loaded = false;
  readstatus status = readstatus::ok;
  uint32_t first = 0;  // its include lines in files.lines
  uint32_t count = 0;
  uint32_t walkdir = nodir;  // the source directory of walk
  uint32_t walk = 0;
  uint32_t variants = 0;  // its remembered walks, chained by walk::next
};

// A file's walk with nothing listed, as a run of walks.seq.
struct walk {
  uint32_t first = 0;
  uint32_t count = 0;
  int height = 0;  // how deep the files it reaches nest below it
  bool exact = false;
  size_t keyfirst = 0;  // what it was made from, in walktable::keys
  uint32_t next = 0;    // the file's next remembered walk
};

constexpr uint32_t inexact = 0;  // walktable::all[0], for every walk not exact
constexpr uint32_t inprogress = UINT32_MAX;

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

// The directory part of include names ("sys/" of "sys/types.h"), and
// whether it exists beside the source directory last asked: where it does
// not, no name under it can be found there.
struct namedir {
  std::string_view text;
  uint32_t lastdir = nodir;
  bool missing = false;
};

// An include line, with its lookup for the source directory last asked:
// sources come grouped by directory, so this is nearly always the answer.
struct includeline {
  uint32_t name;
  bool quoted;
  uint32_t lastdir = nodir;
  int32_t target = -1;
};

// The paths of one absolute form. Paths without ".." that share a form
// are one file; where ".." is involved the host file decides, since the
// host resolves ".." from where a linked directory points.
struct formgroup {
  int32_t plain = -1;  // the class of its paths without ".."
  uint32_t plainpath = 0;
  bool plainidknown = false;
  std::vector<std::pair<fileid, int32_t>> byid;
};

// Every path met, for the run.
struct pathtable {
  std::vector<found> all;
  std::vector<pathstate> state;  // by path, as all
  strindex bytext;
};

// Every distinct host file read, with its include lines, for the run.
struct filetable {
  std::vector<fileinfo> all;
  std::vector<includeline> lines;
  strindex byhost;
};

// One path a walk lists, with its class and the steps of its subtree,
// itself included.
struct step {
  uint32_t path;
  uint32_t cls;
  uint32_t size;
};

// The walks remembered, by file and source directory, for the run; mark
// holds, by class, the walk last made that listed it.
struct walktable {
  std::vector<walk> all;
  idmap byfile;
  std::vector<step> seq;  // the paths listed, in order
  std::vector<std::pair<uint32_t, uint32_t>> open;
  std::vector<uint64_t> keys;  // by walk: each line's target and its walk
  std::vector<uint64_t> key;   // the keys being worked out
  std::vector<uint32_t> mark;
  uint32_t stamp = 0;
};

// The lookups remembered for the run: include names, source directories,
// each name's lookup beside each directory, and the classes of paths that
// name one file, with the source that listed each class last. A base is
// what makepath puts before a name in a directory, lower-cased already.
struct lookups {
  std::vector<nameinfo> names;
  strindex namebytext;
  std::vector<namedir> namedirs;  // index 0 stands for no directory part
  strindex namedirbytext;
  std::vector<std::optional<std::string>> dirs;  // index 0 stands for no directory
  std::vector<std::string> dirbases;
  strmap<uint32_t> dirbytext;
  std::vector<std::string> incbases;  // of the -i directories, in order
  bool incbasesknown = false;
  std::string path;  // the path being looked up
  std::string form;  // the absolute form being classed
  idmap besidebydir;
  strindex formbytext;
  std::vector<formgroup> forms;  // by formbytext index
  std::vector<uint32_t> listedin;
};

pathtable paths;
filetable files;
lookups looks;
walktable walks;
uint32_t epoch;      // counts the resets
uint32_t cursource;  // counts the sources scanned
uint32_t curdir;     // the current source's directory in looks.dirs
// Sources mostly come grouped by directory, and then what is worked out for
// one directory is never asked for again once the next one starts. Only
// after a directory has come back are lookups and walks kept per directory.
bool revisits;

[[noreturn]] void failpath(const char* fmt, uint32_t p) {
  fatal(fmt, int(paths.all[p].text.size()), paths.all[p].text.data());
}

uint32_t intern(std::string_view text) {
  auto [id, fresh] = paths.bytext.add(text);
  if (fresh) {
    paths.all.emplace_back().text = paths.bytext.text(id);
    paths.state.emplace_back();
  }
  return id;
}

int32_t newclass() {
  looks.listedin.push_back(0);
  return int32_t(looks.listedin.size() - 1);
}

int32_t classbyid(formgroup& g, const fileid& id) {
  for (const auto& [i, c] : g.byid)
    if (i == id)
      return c;
  return -1;
}

// The class of a path: paths share one when samefile holds between them.
int32_t classof(uint32_t p, formgroup& g) {
  bool parent = hasparent(paths.all[p].text);
  if (!parent && (g.plain >= 0 || g.byid.empty())) {
    if (g.plain < 0) {
      g.plain = newclass();
      g.plainpath = p;
    }
    return g.plain;
  }
  if (g.plain >= 0 && !g.plainidknown) {
    g.plainidknown = true;
    fileid id;
    if (hostfileid(paths.all[g.plainpath].text, id))
      g.byid.emplace_back(id, g.plain);
  }
  fileid id;
  int32_t c;
  if (hostfileid(paths.all[p].text, id)) {
    c = classbyid(g, id);
    if (c < 0) {
      c = newclass();
      g.byid.emplace_back(id, c);
    }
  } else if (parent) {
    return -1;
  } else {
    c = newclass();
  }
  if (!parent) {
    g.plain = c;
    g.plainpath = p;
    g.plainidknown = true;
  }
  return c;
}

int32_t newsame(uint32_t p) {
  paths.state[p].same = -1;
  if (hostabs(paths.all[p].text, looks.form)) {
    auto [g, fresh] = looks.formbytext.add(looks.form);
    if (fresh)
      looks.forms.emplace_back();
    int32_t c = classof(p, looks.forms[g]);
    paths.state[p].same = c;
  }
  return paths.state[p].same;
}

// Only a file found through an include line is ever compared, so a source
// that no header includes never needs its absolute form. Most calls find
// the class known, and take no call for it.
int32_t sameof(uint32_t p) {
  int32_t same = paths.state[p].same;
  return same != unknown ? same : newsame(p);
}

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

uint32_t nameof(std::string_view text) {
  auto [id, fresh] = looks.namebytext.add(text);
  if (fresh) {
    nameinfo& n = looks.names.emplace_back();
    n.text = looks.namebytext.text(id);
    n.dir = namedirof(n.text);
  }
  return id;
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
  if (looks.dirs[curdir] == dir)
    return curdir;
  auto at = looks.dirbytext.try_emplace(*dir, uint32_t(looks.dirs.size()));
  fresh = at.second;
  if (fresh) {
    looks.dirs.push_back(*dir);
    looks.dirbases.push_back(makepath(dir, ""));
  }
  return at.first->second;
}

// The path makepath builds for a name in the directory of a base: built
// for every lookup, kept only for what is found.
std::string_view joinpath(const std::string& base, std::string_view name) {
  std::string& p = looks.path;
  p.resize(base.size() + name.size());
  base.copy(p.data(), base.size());
  lowercopy(name.data(), name.size(), p.data() + base.size());
  return p;
}

// The host file of a host path: paths that map to one host path share it.
uint32_t mapfile(const std::string& host) {
  auto [file, fresh] = files.byhost.add(host);
  if (fresh)
    files.all.emplace_back();
  return file;
}

int32_t lookup(const std::string& base, std::string_view name) {
  std::string_view p = joinpath(base, name);
  static std::string host;
  if (!hostfind(p, &host))
    return -1;
  uint32_t id = intern(p);
  if (paths.all[id].file == nofile)
    paths.all[id].file = mapfile(host);
  return int32_t(id);
}

int32_t besidelookup(uint32_t n) {
  const nameinfo& ni = looks.names[n];
  const std::string& base = looks.dirbases[curdir];
  if (ni.dir != 0) {
    namedir& nd = looks.namedirs[ni.dir];
    if (nd.lastdir != curdir) {
      std::string_view p = joinpath(base, ni.text);
      nd.lastdir = curdir;
      nd.missing = hostdirmissing(p.substr(0, base.size() + nd.text.size()), p);
    }
    if (nd.missing)
      return -1;
  }
  return lookup(base, ni.text);
}

// The lookups of a name beside a source directory and in the -i
// directories are made once and then asked for from every line that holds
// the name: the answers known cost no call.
[[gnu::noinline]] int32_t newbeside(uint32_t n) {
  int32_t found;
  if (revisits) {
    uint64_t key = uint64_t(curdir) << 32 | n;
    auto [at, fresh] = looks.besidebydir.add(key, 0);
    // A lookup adds nothing to the table, so the slot stays where it is.
    found = fresh ? besidelookup(n) : int32_t(*at);
    *at = uint32_t(found);
  } else {
    found = besidelookup(n);
  }
  looks.names[n].lastdir = curdir;
  looks.names[n].lastbeside = found;
  return found;
}

int32_t besidesource(uint32_t n) {
  const nameinfo& ni = looks.names[n];
  return ni.lastdir == curdir ? ni.lastbeside : newbeside(n);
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

// Quoted names are looked up beside the source named on the command line,
// never beside the file that holds the line, then in the -i directories;
// angle names in the -i directories only. Gives the path, or -1.
int32_t target(uint32_t line) {
  includeline& l = files.lines[line];
  if (l.lastdir != curdir) {
    uint32_t n = l.name;
    int32_t f = l.quoted ? besidesource(n) : -1;
    if (f < 0)
      f = inincpath(n);
    l.target = f;
    l.lastdir = curdir;
  }
  return l.target;
}

int32_t resolve(uint32_t line) {
  int32_t f = target(line);
  if (f < 0 && complete)
    fatal("No se encuentra %.*s", int(looks.names[files.lines[line].name].text.size()),
          looks.names[files.lines[line].name].text.data());
  return f;
}

// Reads the file of a path, once per host file.
uint32_t fileof(uint32_t p) {
  if (paths.state[p].file < 0) {
    if (paths.all[p].file == nofile) {
      static std::string host;
      hostpath(paths.all[p].text, host);
      paths.all[p].file = mapfile(host);
    }
    uint32_t file = paths.all[p].file;
    if (!files.all[file].loaded) {
      std::string_view text;
      readstatus status = readhostfile(files.byhost.cstr(file), text);
      uint32_t first = uint32_t(files.lines.size());
      if (status == readstatus::ok)
        eachinclude(text, [](std::string_view name, bool quoted) {
          files.lines.push_back(includeline{nameof(name), quoted});
        });
      fileinfo& fi = files.all[file];
      fi.loaded = true;
      fi.status = status;
      fi.first = first;
      fi.count = uint32_t(files.lines.size() - first);
    }
    paths.state[p].file = int32_t(file);
  }
  return uint32_t(paths.state[p].file);
}

uint32_t load(uint32_t p) {
  uint32_t file = fileof(p);
  if (files.all[file].status == readstatus::cantopen)
    failpath("Imposible abrir \"%.*s\"", p);
  if (files.all[file].status == readstatus::cantread)
    failpath("Imposible leer \"%.*s\"", p);
  return file;
}

// The walk of a file made with nothing listed but the file itself, for one
// source directory, is remembered when it is exact. Entered later from that
// directory, the file's walk then lists what its remembered walk lists, in
// the same order, less what is listed already. That holds because every
// file that was listed had its whole walk done at once and so had every
// file it reaches listed too, unless it is still on the include chain; a
// walk that is exact reaches no file twice on a chain (no cycle), so it
// reaches nothing on the chain. A walk is exact when everything it reaches
// was read, has an absolute form (a path without one is listed again each
// time it is found), was found (-c would end the run), and lies within the
// nesting bound from the file; it is used only where the deepest file it
// reaches stays within the bound from where it is entered.
uint32_t addstep(uint32_t path, uint32_t stamp) {
  uint32_t c = uint32_t(paths.state[path].same);
  walks.mark[c] = stamp;
  walks.seq.push_back(step{path, c, 1});
  return uint32_t(walks.seq.size() - 1);
}

// Appends the steps of a remembered walk less those marked: a marked step
// had all it reaches marked with it, so its whole subtree goes.
void copysteps(uint32_t from, uint32_t end, uint32_t stamp) {
  std::vector<std::pair<uint32_t, uint32_t>>& open = walks.open;
  size_t base = open.size();
  for (uint32_t j = from; j < end;) {
    while (open.size() > base && j >= open.back().second) {
      walks.seq[open.back().first].size = uint32_t(walks.seq.size() - open.back().first);
      open.pop_back();
    }
    step s = walks.seq[j];
    if (walks.mark[s.cls] == stamp) {
      j += s.size;
      continue;
    }
    uint32_t at = addstep(s.path, stamp);
    open.emplace_back(at, j + s.size);
    j++;
  }
  while (open.size() > base) {
    walks.seq[open.back().first].size = uint32_t(walks.seq.size() - open.back().first);
    open.pop_back();
  }
}

// The walk of a file for the current source directory: its line targets
// and their walks are worked out first; a file whose lines lead to the same
// paths and walks from several directories shares one remembered walk.
uint32_t subwalk(uint32_t file, int rel);

uint32_t makewalk(uint32_t file, int rel) {
  std::vector<uint64_t>& key = walks.key;
  size_t base = key.size();
  auto notexact = [&] {
    key.resize(base);
    return inexact;
  };
  int height = 0;
  uint32_t first = files.all[file].first, end = first + files.all[file].count;
  for (uint32_t i = first; i < end; i++) {
    int32_t g = target(i);
    if (g < 0) {
      if (complete)
        return notexact();
      key.push_back(UINT64_MAX);
      continue;
    }
    uint32_t gf = fileof(uint32_t(g));
    if (sameof(uint32_t(g)) < 0 || files.all[gf].status != readstatus::ok || rel + 1 > maxdepth)
      return notexact();
    uint32_t c = subwalk(gf, rel + 1);
    if (c == inprogress || !walks.all[c].exact)
      return notexact();
    height = std::max(height, walks.all[c].height + 1);
    key.push_back(uint64_t(g) << 32 | c);
  }
  size_t n = key.size() - base;
  for (uint32_t v = files.all[file].variants; v != 0; v = walks.all[v].next) {
    const walk& w = walks.all[v];
    if (std::equal(key.begin() + long(base), key.end(), walks.keys.begin() + long(w.keyfirst),
                   walks.keys.begin() + long(w.keyfirst + n))) {
      key.resize(base);
      return v;
    }
  }
  walk w;
  w.exact = true;
  w.height = height;
  w.keyfirst = walks.keys.size();
  walks.keys.insert(walks.keys.end(), key.begin() + long(base), key.end());
  uint32_t stamp = ++walks.stamp;
  walks.mark.resize(looks.listedin.size());
  w.first = uint32_t(walks.seq.size());
  for (size_t k = base; k < key.size(); k++) {
    if (key[k] == UINT64_MAX)
      continue;
    uint32_t g = uint32_t(key[k] >> 32);
    if (walks.mark[size_t(paths.state[g].same)] == stamp)
      continue;
    const walk& c = walks.all[uint32_t(key[k])];
    uint32_t at = addstep(g, stamp);
    copysteps(c.first, c.first + c.count, stamp);
    walks.seq[at].size = uint32_t(walks.seq.size() - at);
  }
  w.count = uint32_t(walks.seq.size() - w.first);
  w.next = files.all[file].variants;
  key.resize(base);
  walks.all.push_back(w);
  files.all[file].variants = uint32_t(walks.all.size() - 1);
  return files.all[file].variants;
}

uint32_t subwalk(uint32_t file, int rel) {
  if (files.all[file].walkdir == curdir)
    return files.all[file].walk;
  if (walks.all.empty())
    walks.all.emplace_back();  // inexact
  uint64_t key = uint64_t(file) << 32 | curdir;
  files.all[file].walkdir = curdir;
  if (revisits) {
    auto [at, fresh] = walks.byfile.add(key, inprogress);
    if (!fresh)
      return files.all[file].walk = *at;
  }
  // Marked as being worked out: a walk that reaches it again is a cycle.
  files.all[file].walk = inprogress;
  uint32_t w = makewalk(file, rel);
  if (revisits)
    *walks.byfile.add(key, 0).first = w;
  files.all[file].walk = w;
  return w;
}

// Lists the steps of a walk not listed yet for this source; a step listed
// already had its subtree listed with it.
void listwalk(const walk& w) {
  uint32_t* out = deps.extend(w.count);
  uint32_t* listedin = looks.listedin.data();
  const uint32_t source = cursource;
  for (const step *s = walks.seq.data() + w.first, *e = s + w.count; s < e;) {
    if (listedin[s->cls] == source) {
      s += s->size;
    } else {
      listedin[s->cls] = source;
      *out++ = s->path;
      s++;
    }
  }
  deps.keep(out);
}

// Files are named by index throughout: the walk below grows the tables
// that a reference would point into.
void scan(uint32_t p, int depth) {
  if (depth > maxdepth)
    failpath("Imposible abrir \"%.*s\"", p);
  uint32_t file = load(p);
  if (depth > 1) {
    const walk& w = walks.all[subwalk(file, 0)];
    if (w.exact && depth + w.height <= maxdepth) {
      listwalk(w);
      return;
    }
  }
  uint32_t first = files.all[file].first, end = first + files.all[file].count;
  for (uint32_t i = first; i < end; i++) {
    int32_t g = resolve(i);
    if (g < 0)
      continue;
    if (int32_t same = sameof(uint32_t(g)); same >= 0) {
      if (looks.listedin[size_t(same)] == cursource)
        continue;
      looks.listedin[size_t(same)] = cursource;
    }
    deps.push_back(uint32_t(g));
    scan(uint32_t(g), depth + 1);
  }
}

}  // namespace

uint32_t internpath(std::string_view text) {
  return intern(text);
}

size_t pathcount() {
  return paths.all.size();
}

std::string_view pathtext(uint32_t path) {
  return paths.all[path].text;
}

uint32_t pathepoch() {
  return epoch;
}

void scanfile(const char* source) {
  bool fresh;
  uint32_t dir = dirid(srcdir, fresh);
  if (dir != curdir && !fresh && cursource > 0)
    revisits = true;
  curdir = dir;
  cursource++;
  scan(intern(source), 1);
}

void scanreset() {
  deps.clear();
  paths = pathtable();
  files = filetable();
  looks = lookups();
  walks = walktable();
  cursource = 0;
  curdir = 0;
  revisits = false;
  epoch++;
  hostreset();
}
