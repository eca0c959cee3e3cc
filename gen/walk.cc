// The walks the scanner remembers, per file and source directory, and how
// a source's list is made from them.
//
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
// 682 M with every header walked each time.
#include <algorithm>

#include "base/idmap.h"
#include "gen/scanner.h"
#include "gen/settings.h"

namespace {

constexpr uint32_t inexact = 0;  // walktable::all[0], for every walk not exact
constexpr uint32_t inprogress = UINT32_MAX;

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
  idmap byfiledir;
  std::vector<step> seq;  // the paths listed, in order
  std::vector<std::pair<uint32_t, uint32_t>> open;
  std::vector<uint64_t> keys;  // by walk: each line's target and its walk
  std::vector<uint64_t> key;   // the keys being worked out
  std::vector<uint32_t> mark;
  uint32_t stamp = 0;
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
  for (uint32_t v = files.all[file].walks.variants; v != 0; v = walks.all[v].next) {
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
  walks.mark.resize(listedin.size());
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
  w.next = files.all[file].walks.variants;
  key.resize(base);
  walks.all.push_back(w);
  files.all[file].walks.variants = uint32_t(walks.all.size() - 1);
  return files.all[file].walks.variants;
}

uint32_t subwalk(uint32_t file, int rel) {
  filewalks& fw = files.all[file].walks;
  if (fw.dir == current.dir)
    return fw.walk;
  if (walks.all.empty())
    walks.all.emplace_back();  // inexact
  uint64_t key = uint64_t(file) << 32 | current.dir;
  fw.dir = current.dir;
  if (current.revisits) {
    auto [at, fresh] = walks.byfiledir.add(key, inprogress);
    if (!fresh)
      return fw.walk = *at;
  }
  // Marked as being worked out: a walk that reaches it again is a cycle.
  fw.walk = inprogress;
  uint32_t w = makewalk(file, rel);
  if (current.revisits)
    *walks.byfiledir.add(key, 0).first = w;
  files.all[file].walks.walk = w;
  return w;
}

}  // namespace

const walk& walkof(uint32_t file) {
  return walks.all[subwalk(file, 0)];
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

void resetwalks() {
  walks = walktable();
}
