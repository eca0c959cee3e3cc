// Each distinct file is read and its include lines recognised once per run;
// what depends on the source (the lookup beside it, and which files it has
// listed already) is worked out per source from those.
#include "gen/scan.h"

#include <deque>
#include <unordered_map>

#include "gen/include.h"
#include "gen/settings.h"
#include "host/host.h"
#include "lib/alloc.h"
#include "lib/path.h"

std::vector<const found*> deps;

namespace {

constexpr int32_t unknown = -2;

struct fileinfo {
  readstatus status;
  uint32_t first;
  uint32_t count;
};

// An include name, with its lookups remembered: in the -i directories (the
// same for every source), and beside the source last asked about.
struct nameinfo {
  std::string text;
  uint32_t id;
  found* inc = nullptr;
  bool incknown = false;
  uint32_t lastdir = UINT32_MAX;
  found* lastbeside = nullptr;
};

// An include line, with its lookup for the source directory last asked
// about: sources come grouped by directory, so this is nearly always the
// answer.
struct includeline {
  nameinfo* name;
  bool quoted;
  uint32_t lastdir = UINT32_MAX;
  found* target = nullptr;
};

std::deque<found> paths;
std::unordered_map<std::string_view, found*> pathbytext;
std::unordered_map<std::string, int32_t> samebyform;
std::vector<uint32_t> listedin;  // by same: the source that listed it last
uint32_t cursource;

std::vector<fileinfo> files;
std::vector<includeline> lines;
std::unordered_map<std::string, int32_t> filebyhost;

std::deque<nameinfo> names;
std::unordered_map<std::string_view, nameinfo*> namebytext;

std::deque<std::optional<std::string>> dirs{std::nullopt};
std::unordered_map<std::string, uint32_t> dirbytext;
std::unordered_map<uint64_t, found*> besidebydir;
uint32_t curdir;

found* intern(std::string_view text) {
  auto it = pathbytext.find(text);
  if (it != pathbytext.end())
    return it->second;
  found& f = paths.emplace_back(found{std::string(text), unknown, -1});
  pathbytext.emplace(f.text, &f);
  return &f;
}

// Only a file found through an include line is ever compared, so a source
// that no header includes never needs its absolute form.
int32_t sameof(found* f) {
  if (f->same == unknown) {
    f->same = -1;
    std::string form;
    if (hostabs(f->text, form)) {
      auto [at, fresh] = samebyform.try_emplace(std::move(form), int32_t(listedin.size()));
      if (fresh)
        listedin.push_back(0);
      f->same = at->second;
    }
  }
  return f->same;
}

nameinfo* nameof(std::string_view text) {
  auto it = namebytext.find(text);
  if (it != namebytext.end())
    return it->second;
  nameinfo& n = names.emplace_back();
  n.text = text;
  n.id = uint32_t(names.size() - 1);
  namebytext.emplace(n.text, &n);
  return &n;
}

uint32_t dirid(const std::optional<std::string>& dir) {
  if (!dir)
    return 0;
  auto [at, fresh] = dirbytext.try_emplace(*dir, uint32_t(dirs.size()));
  if (fresh)
    dirs.push_back(dir);
  return at->second;
}

found* lookup(const std::optional<std::string>& dir, std::string_view name) {
  std::string p = makepath(dir, name);
  return hostexists(p.c_str()) ? intern(p) : nullptr;
}

found* besidesource(nameinfo& n) {
  if (n.lastdir != curdir) {
    uint64_t key = uint64_t(curdir) << 32 | n.id;
    auto [at, fresh] = besidebydir.try_emplace(key, nullptr);
    if (fresh)
      at->second = lookup(dirs[curdir], n.text);
    n.lastdir = curdir;
    n.lastbeside = at->second;
  }
  return n.lastbeside;
}

found* inincpath(nameinfo& n) {
  if (!n.incknown) {
    n.incknown = true;
    for (strnode* d = incpath.head; d && !n.inc; d = d->next)
      n.inc = lookup(std::string(d->text), n.text);
  }
  return n.inc;
}

// Quoted names are looked up beside the source named on the command line,
// never beside the file that holds the line, then in the -i directories;
// angle names in the -i directories only.
found* resolve(const includeline& l) {
  nameinfo& n = *l.name;
  found* f = l.quoted ? besidesource(n) : nullptr;
  if (!f)
    f = inincpath(n);
  if (!f && complete)
    fatal("No se encuentra %s", n.text.c_str());
  return f;
}

const fileinfo& load(found* f) {
  if (f->file < 0) {
    std::string host = hostpath(f->text);
    auto [at, fresh] = filebyhost.try_emplace(std::move(host), int32_t(files.size()));
    if (fresh) {
      static std::string text;
      fileinfo fi{readtext(f->text.c_str(), text), uint32_t(lines.size()), 0};
      if (fi.status == readstatus::ok)
        eachinclude(text, [&](std::string_view name, bool quoted) {
          lines.push_back({nameof(name), quoted});
        });
      fi.count = uint32_t(lines.size() - fi.first);
      files.push_back(fi);
    }
    f->file = at->second;
  }
  const fileinfo& fi = files[size_t(f->file)];
  if (fi.status == readstatus::cantopen)
    fatal("Imposible abrir \"%s\"", f->text.c_str());
  if (fi.status == readstatus::cantread)
    fatal("Imposible leer \"%s\"", f->text.c_str());
  return fi;
}

void scan(found* f, int depth) {
  if (depth > maxdepth)
    fatal("Imposible abrir \"%s\"", f->text.c_str());
  const fileinfo& fi = load(f);
  uint32_t first = fi.first, end = fi.first + fi.count;
  for (uint32_t i = first; i < end; i++) {
    includeline& l = lines[i];  // not to be used past the scan below
    if (l.lastdir != curdir) {
      l.target = resolve(l);
      l.lastdir = curdir;
    }
    found* g = l.target;
    if (!g)
      continue;
    if (int32_t same = sameof(g); same >= 0) {
      if (listedin[size_t(same)] == cursource)
        continue;
      listedin[size_t(same)] = cursource;
    }
    deps.push_back(g);
    scan(g, depth + 1);
  }
}

}  // namespace

void scanfile(const char* source) {
  curdir = dirid(srcdir);
  cursource++;
  scan(intern(source), 1);
}

void scanreset() {
  for (includeline& l : lines)
    l.lastdir = UINT32_MAX;
  for (nameinfo& n : names) {
    n.inc = nullptr;
    n.incknown = false;
    n.lastdir = UINT32_MAX;
  }
  besidebydir.clear();
}
