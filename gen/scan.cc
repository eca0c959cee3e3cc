// The walk: for one source, every file reached through include lines, each
// once, depth first, in order of first discovery. Each distinct file is
// read and its include lines recognised once per run (reads.cc); what
// depends on the source (the lookups beside it, lookup.cc, and which files
// it has listed already, paths.cc) is worked out per source from those,
// and a header entered again lists its remembered walk (walk.cc) instead
// of being walked once more.
#include "gen/scan.h"

#include "gen/scanner.h"
#include "gen/settings.h"

pathlist deps;
scanstate current;

namespace {

// Files are named by index throughout: the walk below grows the tables
// that a reference would point into.
void scan(uint32_t p, int depth) {
  if (depth > maxdepth)
    failpath("Imposible abrir \"%.*s\"", p);
  uint32_t file = load(p);
  if (int32_t same = paths.state[p].same; depth > 1 && same >= 0) {
    const walk& w = walkof(file, uint32_t(same));
    if (w.exact && depth + w.height <= maxdepth) {
      listwalk(w);
      return;
    }
  }
  uint32_t first = files.all[file].first, end = first + files.all[file].count;
  fetchwalks(first, end);
  for (uint32_t i = first; i < end; i++) {
    int32_t g = resolve(i);
    if (g < 0)
      continue;
    if (int32_t same = sameof(uint32_t(g)); same >= 0) {
      if (listedin[size_t(same)] == current.source)
        continue;
      listedin[size_t(same)] = current.source;
    }
    deps.push_back(uint32_t(g));
    scan(uint32_t(g), depth + 1);
  }
}

}  // namespace

uint32_t pathepoch() {
  return current.epoch;
}

void scanfile(const char* source) {
  enterdir(srcdir);
  current.source++;
  scan(intern(source), 1);
}

void scanreset() {
  deps.clear();
  resetclasses();
  files = filetable();
  resetlookups();
  resetwalks();
  current = scanstate{current.epoch + 1};
  hostreset();
}
