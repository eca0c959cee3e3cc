// The walks the scanner remembers, per file and source directory, and how
// a source's list is made from them.
//
// The walk of a file made with nothing listed but the path it was entered
// by, for one source directory, is remembered when it is exact. Entered
// later from that directory by a path of the same class, the file's walk
// then lists what its remembered walk lists, in the same order, less what
// is listed already. That holds because every file that was listed had its
// whole walk done at once and so had every file it reaches listed too,
// unless it is still on the include chain. A file on the chain reaches the
// file entered, so the file entered reaches none of them unless they are
// on one cycle of include lines. Only files on no cycle get a walk of their
// own, then; the files of a cycle are walked line by line wherever they are
// entered, since what they list depends on where. (Another path of the
// file entered, met below it, is the same file and so lists the same: its
// class counts as listed, as it is for the walk of the source.) A walk is
// exact when everything it reaches was read, has an absolute form (a path
// without one is listed again each time it is found), was found (-c would
// end the run), and lies within the nesting bound from the file; it is used
// only where the deepest file it reaches stays within the bound from where
// it is entered.
//
// The cache is keyed by file and source directory, since a file's line
// targets depend on the directory (lookup.cc); within one directory a walk
// is kept per file while that directory lasts, and for every directory
// once one has come back. A file whose lines lead to the same paths and
// walks from several directories shares one remembered walk (its
// variants), found by comparing what the walk was made from.
//
// What it buys: a header that many sources reach is walked once per
// directory, not once per source. callgrind on bench's t20000
// (bench/profile.sh 20000): 392 M instructions with the remembered walks,
// 682 M with every header walked each time. Walks for the files above a
// cycle, where about one header in a hundred is on one (bench's dense
// trees): 471 ms against 571 ms at 20,000 sources, when every walk that
// reached a cycle was walked line by line.
#include <algorithm>

#include "base/idmap.h"
#include "gen/scanner.h"
#include "gen/settings.h"

namespace {

constexpr uint32_t inexact = 0;  // walktable::all[0], for every walk not exact
constexpr uint32_t cyclic = 1;   // walktable::all[1], for the files of an include cycle
constexpr uint32_t inprogress = UINT32_MAX;

// One path a walk lists, with its class and the steps of its subtree,
// itself included.
struct step {
  uint32_t path;
  uint32_t cls;
  uint32_t size;
};

// A file being worked out, while it is on the stack of the files whose
// cycles are not known yet: the order it was entered in, the earliest
// entered file on the stack it reaches, and whether anything it reaches
// leaves its walk inexact.
struct entered {
  uint32_t order = 0;
  uint32_t low = 0;
  bool bad = false;
  bool self = false;  // it includes itself
};

// The walks remembered, by file and source directory, for the run; mark
// holds, by class, the walk last made that listed it.
struct walktable {
  std::vector<walk> all;
  idmap byfiledir;
  std::vector<step> seq;  // the paths listed, in order
  std::vector<std::pair<uint32_t, uint32_t>> open;
  std::vector<uint64_t> keys;  // by walk: each line's target and its walk
  std::vector<uint64_t> key;   // the keys being worked out
  std::vector<uint32_t> mark;
  uint32_t stamp = 0;
  std::vector<entered> dfs;  // by file
  std::vector<uint32_t> stack;
  uint32_t order = 0;
};

walktable walks;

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

// A file's walk is made with the class of the path it was entered by
// listed, and lists the same only when entered by a path of that class.
uint32_t fits(uint32_t w, uint32_t cls) {
  return w == inexact || w == cyclic || w == inprogress || walks.all[w].cls == cls ? w : inexact;
}

// The walk worked out for a file from the current source directory, or
// inprogress; a file never entered from it has none.
uint32_t known(uint32_t file) {
  const filewalks& fw = files.all[file].walks;
  if (fw.visit == current.visit)
    return fw.walk;
  const uint32_t* w = current.revisits ? walks.byfiledir.find(uint64_t(file) << 32 | current.dir) : nullptr;
  return w ? *w : inprogress;
}

// Lists a path below the walk being made, rel files below its file, as
// the walk of the source would: a file of a cycle line by line, any other
// by its remembered walk. Every file it reaches was worked out already,
// exact or on a cycle. No when the nesting bound is passed.
bool putstep(uint32_t g, uint32_t w, int rel, uint32_t stamp, int& height) {
  if (rel > maxdepth)
    return false;
  uint32_t at = addstep(g, stamp);
  if (w != cyclic) {
    const walk& c = walks.all[w];
    height = std::max(height, rel + c.height);
    copysteps(c.first, c.first + c.count, stamp);
  } else {
    height = std::max(height, rel);
    const fileinfo& fi = files.all[paths.state[g].file];
    for (uint32_t i = fi.first, end = fi.first + fi.count; i < end; i++) {
      int32_t t = target(i);
      if (t < 0 || walks.mark[size_t(sameof(uint32_t(t)))] == stamp)
        continue;
      uint32_t tw = fits(known(fileof(uint32_t(t))), uint32_t(sameof(uint32_t(t))));
      if (tw == inexact || tw == inprogress || !putstep(uint32_t(t), tw, rel + 1, stamp, height))
        return false;
    }
  }
  walks.seq[at].size = uint32_t(walks.seq.size() - at);
  return true;
}

// The walk of a file with nothing listed but the file itself, made from
// what its lines lead to: a file whose lines lead to the same paths and
// walks from several directories shares one remembered walk, unless a
// line leads into a cycle, whose walk is made from more than its key.
uint32_t makewalk(uint32_t file, uint32_t cls, size_t base) {
  std::vector<uint64_t>& key = walks.key;
  size_t n = key.size() - base;
  bool shared = std::none_of(key.begin() + long(base), key.end(),
                             [](uint64_t k) { return k != UINT64_MAX && uint32_t(k) == cyclic; });
  for (uint32_t v = files.all[file].walks.variants; shared && v != 0; v = walks.all[v].next) {
    const walk& w = walks.all[v];
    if (w.cls == cls && std::equal(key.begin() + long(base), key.end(), walks.keys.begin() + long(w.keyfirst),
                                   walks.keys.begin() + long(w.keyfirst + n)))
      return v;
  }
  walk w;
  w.exact = true;
  w.cls = cls;
  uint32_t stamp = ++walks.stamp;
  walks.mark.resize(listedin.size());
  walks.mark[cls] = stamp;
  w.first = uint32_t(walks.seq.size());
  for (size_t k = base; k < key.size(); k++) {
    if (key[k] == UINT64_MAX)
      continue;
    uint32_t g = uint32_t(key[k] >> 32);
    if (walks.mark[size_t(paths.state[g].same)] == stamp)
      continue;
    if (!putstep(g, uint32_t(key[k]), 1, stamp, w.height)) {
      walks.seq.resize(w.first);
      return inexact;
    }
  }
  w.count = uint32_t(walks.seq.size() - w.first);
  if (shared) {
    w.keyfirst = walks.keys.size();
    walks.keys.insert(walks.keys.end(), key.begin() + long(base), key.end());
    w.next = files.all[file].walks.variants;
  }
  walks.all.push_back(w);
  if (shared)
    files.all[file].walks.variants = uint32_t(walks.all.size() - 1);
  return uint32_t(walks.all.size() - 1);
}

void setwalk(uint32_t file, uint32_t w) {
  files.all[file].walks.walk = w;
  if (current.revisits)
    *walks.byfiledir.add(uint64_t(file) << 32 | current.dir, w).first = w;
}

uint32_t subwalk(uint32_t file, uint32_t cls, int rel);

// Works out the walk of a file for the current source directory, depth
// first, finding the cycles of include lines on the way (Tarjan's way):
// the files of one cycle are entered one after another on the stack, and
// are all known once the first of them is done. A file on a cycle gets no
// walk of its own, since where its walk is entered decides what it
// lists; any other file does, unless something it reaches was not read,
// has no absolute form, was not found under -c, or lies beyond the
// nesting bound.
uint32_t enter(uint32_t file, uint32_t cls, int rel) {
  if (walks.dfs.size() < files.all.size())
    walks.dfs.resize(files.all.size() * 2);
  uint32_t order = ++walks.order;
  walks.dfs[file] = entered{order, order, false, false};
  walks.stack.push_back(file);
  std::vector<uint64_t>& key = walks.key;
  size_t base = key.size();
  uint32_t first = files.all[file].first, end = first + files.all[file].count;
  for (uint32_t i = first; i < end && !walks.dfs[file].bad; i++) {
    int32_t g = target(i);
    if (g < 0) {
      walks.dfs[file].bad |= complete;
      key.push_back(UINT64_MAX);
      continue;
    }
    uint32_t gf = fileof(uint32_t(g));
    int32_t gc = sameof(uint32_t(g));
    if (gc < 0 || files.all[gf].status != readstatus::ok || rel + 1 > maxdepth) {
      walks.dfs[file].bad = true;
      break;
    }
    uint32_t c = subwalk(gf, uint32_t(gc), rel + 1);
    entered& e = walks.dfs[file];  // the table may have grown for gf
    if (c == inprogress) {
      const entered& ge = walks.dfs[gf];
      e.low = std::min(e.low, ge.low);
      e.bad |= ge.bad;
      e.self |= gf == file;
    } else {
      e.bad |= c == inexact;
    }
    key.push_back(uint64_t(g) << 32 | c);
  }
  entered& e = walks.dfs[file];
  if (e.low == e.order) {
    size_t at = walks.stack.size() - 1;
    while (walks.stack[at] != file)
      at--;
    // Every file of the cycle was entered below this one, and what leaves
    // a walk inexact goes up with each return, so this file has it all.
    uint32_t w = e.bad ? inexact : cyclic;
    if (!e.bad && at + 1 == walks.stack.size() && !e.self)
      w = makewalk(file, cls, base);
    for (size_t j = at; j < walks.stack.size(); j++)
      setwalk(walks.stack[j], w);
    walks.stack.resize(at);
  }
  key.resize(base);
  return files.all[file].walks.walk;
}

// The walk of a file entered by a path of class cls, rel files below the
// first file asked for: worked out when first asked for from this stay in
// the directory, or inprogress while the file is on the stack.
uint32_t subwalk(uint32_t file, uint32_t cls, int rel) {
  if (walks.all.empty()) {
    walks.all.emplace_back();  // inexact
    walks.all.emplace_back();  // cyclic
  }
  filewalks& fw = files.all[file].walks;
  if (fw.visit != current.visit) {
    // Not on the stack, since it was not entered in this stay: inprogress
    // here means it has no walk yet.
    uint32_t w = known(file);
    fw.visit = current.visit;
    fw.walk = w;
    if (w == inprogress)
      return enter(file, cls, rel);
  }
  return fits(fw.walk, cls);
}

}  // namespace

const walk& walkof(uint32_t file, uint32_t cls) {
  return walks.all[subwalk(file, cls, 0)];
}

// Lists the steps of a walk not listed yet for this source; a step listed
// already had its subtree listed with it.
void listwalk(const walk& w) {
  uint32_t* out = deps.extend(w.count);
  uint32_t* listed = listedin.data();
  const uint32_t source = current.source;
  for (const step *s = walks.seq.data() + w.first, *e = s + w.count; s < e;) {
    if (listed[s->cls] == source) {
      s += s->size;
    } else {
      listed[s->cls] = source;
      *out++ = s->path;
      s++;
    }
  }
  deps.keep(out);
}

// The first steps of the remembered walks a file's lines lead to, where
// they are known already, are fetched before any is listed, so that their
// misses overlap. On bench's dense tree of 100,000 sources, the least user
// time of 8 runs each, taken in turn, in five batches: 1.48 to 1.77 s
// against 1.58 to 2.22 s without, lower in every batch.
void fetchwalks(uint32_t first, uint32_t end) {
  for (uint32_t i = first; i < end; i++) {
    int32_t t = knowntarget(i);
    if (t < 0)
      continue;
    int32_t f = paths.state[size_t(t)].file;
    if (f < 0)
      continue;
    const filewalks& fw = files.all[size_t(f)].walks;
    if (fw.visit == current.visit && fw.walk != inprogress && fw.walk > cyclic)
      __builtin_prefetch(walks.seq.data() + walks.all[fw.walk].first);
  }
}

void resetwalks() {
  walks = walktable();
}
